// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/SessionEvents.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariant>

#include <unistd.h>

namespace tallux {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
constexpr int kAskTimeoutMs = 1000;

// logind's object for this process's session. Its "auto" alias only answers
// calls; signals come from the session's own path. A process outside any
// session (started by the user's service manager) goes by XDG_SESSION_ID.
QString ownSessionPath(QDBusConnection& bus) {
    QDBusMessage byPid = QDBusMessage::createMethodCall(kLogind, kManagerPath, kManager,
                                                        QStringLiteral("GetSessionByPID"));
    byPid << quint32(getpid());
    QDBusMessage reply = bus.call(byPid, QDBus::Block, kAskTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage && qEnvironmentVariableIsSet("XDG_SESSION_ID")) {
        QDBusMessage byId = QDBusMessage::createMethodCall(kLogind, kManagerPath, kManager,
                                                           QStringLiteral("GetSession"));
        byId << qEnvironmentVariable("XDG_SESSION_ID");
        reply = bus.call(byId, QDBus::Block, kAskTimeoutMs);
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusObjectPath>().path();
}

} // namespace

SessionEvents::SessionEvents(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    const QString path = bus.isConnected() ? ownSessionPath(bus) : QString();
    if (path.isEmpty() ||
        !bus.connect(kLogind, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList))))
        qInfo("Session changes are not followed: logind names no session for this process");
}

void SessionEvents::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                      const QStringList&) {
    // PropertiesChanged is shared by the interfaces of an object, so the first argument tells
    // whose properties these are.
    if (interface != QStringLiteral("org.freedesktop.login1.Session"))
        return;
    // The map holds only what changed; a signal without Active, or with it false, calls nothing.
    const auto active = changed.find(QStringLiteral("Active"));
    if (active != changed.end() && active->toBool() && onActivated)
        onActivated();
}

} // namespace tallux
