// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/KeepAwake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace tallux {

void KeepAwake::setActive(bool active) {
    // Without this test a second "true" would request another lock.
    if (active == m_lock.isValid())
        return;
    if (!active) {
        m_lock = QDBusUnixFileDescriptor(); // closing the descriptor ends the lock
        return;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("TALLUX")
         << QStringLiteral("A call is active") << QStringLiteral("block");
    // Blocks for up to two seconds. After a failure the descriptor stays invalid, so the next
    // setActive(true) asks again, but the log line is not repeated.
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, 2000);
    if (reply.isValid()) {
        m_lock = reply.value();
    } else if (!m_reported) {
        m_reported = true;
        qInfo("The machine may sleep during calls: no logind inhibitor (%s)",
              qUtf8Printable(reply.error().message()));
    }
}

} // namespace tallux
