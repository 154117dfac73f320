// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/IdleTime.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace tallux {

namespace {

// Applies to each call: with two silent services a query can wait about 400 ms before X11 is
// asked.
constexpr int kCallTimeoutMs = 200;

std::optional<qint64> callIdleMethod(const QString& service, const QString& path,
                                     const QString& interface, const QString& method) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(service, path, interface, method), QDBus::Block,
                 kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    // Accepts whatever integer type the service replies with; a value that is no number counts as
    // no answer.
    const qint64 value = reply.arguments().first().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// A connection of our own to the X server, for its screensaver extension.
struct IdleTime::X11 {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;

    X11() {
        if (!std::getenv("DISPLAY"))
            return;
        int screenNumber = 0;
        connection = xcb_connect(nullptr, &screenNumber);
        // xcb_connect returns an object even on failure, and that object must be released too. The
        // null left behind makes idle() answer nothing and the destructor do nothing.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // The display string can select a screen: number 1 means one step from the first. The
        // check of rem stops the walk at the last screen.
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        root = it.data ? it.data->root : 0;
    }
    ~X11() {
        if (connection)
            xcb_disconnect(connection);
    }
    std::optional<qint64> idle() {
        if (!connection || !root)
            return std::nullopt;
        // Sends the query and waits for its reply. Null covers a lost connection as well as a
        // server without the extension; a reply is allocated by xcb and has to be freed here.
        xcb_screensaver_query_info_reply_t* reply = xcb_screensaver_query_info_reply(
            connection, xcb_screensaver_query_info(connection, root), nullptr);
        if (!reply)
            return std::nullopt;
        const qint64 idle = reply->ms_since_user_input;
        std::free(reply);
        return idle;
    }
};

// Defined here, where X11 is a complete type, because the unique_ptr needs that to delete it.
IdleTime::IdleTime() = default;
IdleTime::~IdleTime() = default;

// The first service already answers in milliseconds; the second is scaled, so 90 seconds become
// 90000.
std::optional<qint64> IdleTime::fromSessionBus() {
    if (auto ms = callIdleMethod(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                 QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                 QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                 QStringLiteral("GetIdletime")))
        return ms;
    // In seconds.
    if (auto seconds = callIdleMethod(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime")))
        return *seconds * 1000;
    return std::nullopt;
}

std::optional<qint64> IdleTime::idleMilliseconds() {
    if (auto ms = fromSessionBus())
        return ms;
    // A failed connection also leaves an object here, so it is not tried again on later calls.
    if (!m_x11)
        m_x11 = std::make_unique<X11>();
    if (auto ms = m_x11->idle())
        return ms;
    if (!m_reported) {
        m_reported = true;
        qInfo("Idle time is not known: no idle monitor on the session bus, no X11 screensaver "
              "extension");
    }
    return std::nullopt;
}

} // namespace tallux
