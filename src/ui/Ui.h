#pragma once
// The Qt Widgets user interface: the main window and everything the
// application object asks of windows (WidgetShell). Window thread only.
#include "ui/CommandProcessor.h"
#include "ui/MainWindow.h"
#include "ui/WidgetShell.h"
