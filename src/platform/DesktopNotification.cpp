// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace tallux {

namespace {

constexpr int kExpireMs = 10000;

} // namespace

void showDesktopNotification(const QString& title, const QString& text,
                             std::function<void()> fallback) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (fallback)
            fallback();
        return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tallux"));
    notify << QStringLiteral("TALLUX") << 0u << QStringLiteral("tallux") << title << text
           << QStringList() << hints << kExpireMs;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(notify));
    QObject::connect(pending, &QDBusPendingCallWatcher::finished,
                     [fallback = std::move(fallback)](QDBusPendingCallWatcher* call) {
                         const QDBusPendingReply<uint> reply = *call;
                         if (reply.isError() && fallback)
                             fallback();
                         call->deleteLater();
                     });
}

} // namespace tallux
