// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A desktop session's D-Bus of the test's own (dbus-daemon --session), and
// the desktop's notification server on it, which records what it is asked to
// show.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>

namespace tallux::testing {

class SessionBus {
public:
    SessionBus() {
        m_process.start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~SessionBus() {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Empty when the bus did not start.
    const QString& address() const { return m_address; }
    // A connection of the desktop's own, by name.
    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_process;
    QString m_address;
};

// org.freedesktop.Notifications: records each Notify as "title: text" and
// says whether it reads markup in the body.
class NotificationServer : public QDBusVirtualObject {
public:
    explicit NotificationServer(bool readsMarkup = false) : m_readsMarkup(readsMarkup) {}

    // Serves on the connection; false when the name or path is taken.
    bool serveOn(QDBusConnection& connection) {
        return connection.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                                this) &&
               connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    QStringList shown;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == u"Notify") {
            const QList<QVariant> arguments = message.arguments();
            if (arguments.size() >= 5)
                shown << arguments[3].toString() + QStringLiteral(": ") + arguments[4].toString();
            connection.send(message.createReply(QVariant::fromValue(uint(shown.size()))));
            return true;
        }
        if (message.member() == u"GetCapabilities") {
            QStringList capabilities{QStringLiteral("body")};
            if (m_readsMarkup)
                capabilities << QStringLiteral("body-markup");
            connection.send(message.createReply(capabilities));
            return true;
        }
        return false;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    bool m_readsMarkup;
};

} // namespace tallux::testing
