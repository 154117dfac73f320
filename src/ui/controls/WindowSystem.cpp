// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/WindowSystem.h"

#include <QGuiApplication>

namespace tallux {

// Goes by the start of Qt's platform name, so "wayland-egl" counts too.
bool onWayland() {
    return QGuiApplication::platformName().startsWith(u"wayland");
}

} // namespace tallux
