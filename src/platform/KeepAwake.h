// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Keeps the machine from sleeping while a call is active: a logind inhibitor
// lock held as long as it is wanted. Without logind nothing happens (one log
// line says so). Window thread only.
#include <QDBusUnixFileDescriptor>

namespace tallux {

class KeepAwake {
public:
    // Takes (true) or releases (false) the lock; repeated calls change nothing.
    void setActive(bool active);
    bool active() const { return m_lock.isValid(); }

private:
    QDBusUnixFileDescriptor m_lock;
    bool m_reported = false;
};

} // namespace tallux
