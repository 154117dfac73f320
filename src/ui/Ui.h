// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The Qt Widgets user interface. Window thread only. Its folders, by family:
//   shell/     what the application object and the engine see of the windows:
//              ProgramShell (creating and destroying them, boxes, starting the
//              engine), EngineWindows (status line, title, tray), CallWindows
//              (the call handling's view), DesktopActions, CommandActions and
//              CommandProcessor (the command line and links), HeadsetButtons
//   main/      the main window, its menu, tray icon, status bar, keys, media
//              keys, placement and the update check
//   dialpad/   the "Phone" page (DialPadRules, NumberHistory, DialPadLevels
//              and DialPadActions hold what it does without widgets)
//   shortcuts/ the shortcut buttons' list and presence (ShortcutPanel shows
//              them on the dial pad, ShortcutDispatch runs them,
//              ShortcutsDialog edits them)
//   calls/     the call window with its tabs, history and call buttons, the
//              incoming-call windows and the transfer dialog
//   pages/     the call log and contacts pages, their models and menus
//   dialogs/   settings, account, auto-answer, feature codes, configuration
//              exchange and contact dialogs with their rules
//   controls/  what the windows share: the base dialog, buttons, proportional
//              resizing, theme, icons, message boxes and file dialogs
#include "ui/main/MainWindow.h"
#include "ui/shell/CommandProcessor.h"
#include "ui/shell/ProgramShell.h"
