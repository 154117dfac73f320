// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How long the user has not touched keyboard or mouse: from the session's
// idle monitor over D-Bus (org.freedesktop.ScreenSaver, GNOME's IdleMonitor),
// else the X11 screensaver extension. Without any of them nothing is known
// (one log line says so). Window thread only.
#include <QtGlobal>

#include <memory>
#include <optional>

namespace tallux {

class IdleTime {
public:
    IdleTime();
    ~IdleTime();
    IdleTime(const IdleTime&) = delete;
    IdleTime& operator=(const IdleTime&) = delete;

    // Milliseconds since the last input; nullopt when no source answers.
    std::optional<qint64> idleMilliseconds();

private:
    struct X11;
    std::optional<qint64> fromSessionBus();
    std::unique_ptr<X11> m_x11;
    bool m_reported = false;
};

} // namespace tallux
