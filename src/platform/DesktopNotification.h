// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus, started on demand where
// the desktop installs it so). Window thread only.
#include <QString>

#include <functional>

namespace tallux {

// Sends the notification without waiting; `fallback` runs when no server
// takes it (no session bus, no server, an error), so that the caller can show
// it another way. The texts are plain and may carry peers' words: where the
// server reads markup in the body (it says "body-markup"), the body is
// escaped, so that a caller's name never shows as markup or a link.
void showDesktopNotification(const QString& title, const QString& text,
                             std::function<void()> fallback);

} // namespace tallux
