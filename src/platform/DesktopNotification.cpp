// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <optional>

namespace tallux {

namespace {

constexpr int kExpireMs = 10000;
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Whether the server reads markup in the body; asked once per run.
std::optional<bool> g_serverReadsMarkup;

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

// Runs `then` with the reply once the call is answered.
template <typename Reply, typename Then>
void whenAnswered(QDBusConnection& bus, const QDBusMessage& message, Then then) {
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(pending, &QDBusPendingCallWatcher::finished,
                     [then = std::move(then)](QDBusPendingCallWatcher* answered) mutable {
                         then(QDBusPendingReply<Reply>(*answered));
                         answered->deleteLater();
                     });
}

void notify(QDBusConnection bus, const QString& title, const QString& text,
            std::function<void()> fallback) {
    QDBusMessage message = call(QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tallux"));
    const QString body = g_serverReadsMarkup.value_or(false) ? text.toHtmlEscaped() : text;
    message << QStringLiteral("TALLUX") << 0u << QStringLiteral("tallux") << title << body
            << QStringList() << hints << kExpireMs;
    whenAnswered<uint>(bus, message, [fallback = std::move(fallback)](const auto& reply) {
        if (reply.isError() && fallback)
            fallback();
    });
}

} // namespace

void showDesktopNotification(const QString& title, const QString& text,
                             std::function<void()> fallback) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (fallback)
            fallback();
        return;
    }
    if (g_serverReadsMarkup) {
        notify(bus, title, text, std::move(fallback));
        return;
    }
    whenAnswered<QStringList>(
        bus, call(QStringLiteral("GetCapabilities")),
        [bus, title, text, fallback = std::move(fallback)](const auto& reply) mutable {
            if (reply.isError()) {
                if (fallback)
                    fallback();
                return;
            }
            g_serverReadsMarkup = reply.value().contains(QStringLiteral("body-markup"));
            notify(bus, title, text, std::move(fallback));
        });
}

} // namespace tallux
