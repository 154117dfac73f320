/*
 * Follows property changes of the caller's own logind session and calls onActivated when its
 * Active property is reported as true.
 */
#include "platform/SessionEvents.h"

#include <QDBusConnection>
#include <QVariant>

namespace tallux {

SessionEvents::SessionEvents(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    // "auto" is the session of the calling process.
    if (!bus.isConnected() ||
        !bus.connect(QStringLiteral("org.freedesktop.login1"),
                     QStringLiteral("/org/freedesktop/login1/session/auto"),
                     QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList))))
        qInfo("Session changes are not followed: no logind on the system bus");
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
