// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/StartWarmUp.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

namespace tallux {

StartWarmUp::StartWarmUp() : m_fonts([] { FcInit(); }) {}

StartWarmUp::~StartWarmUp() {
    join();
}

StartWarmUp::Helpers StartWarmUp::applicationCreated() {
    // Qt keeps the connection for the process; later calls share it.
    m_bus = std::thread([] { QDBusConnection::sessionBus(); });
    return Helpers(*this);
}

void StartWarmUp::join() {
    if (m_fonts.joinable())
        m_fonts.join();
    if (m_bus.joinable())
        m_bus.join();
}

} // namespace tallux
