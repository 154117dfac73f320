// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main/TrayIcon.h"

#include "app/SettingsStore.h"
#include "ui/controls/Icons.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace tallux {

namespace {
// Keeps the program's icon in the desktop's tray and sends notifications through it, with all
// texts cut to the limits below. Whether the program wants the icon shown is remembered apart from
// whether a tray is there, so a tray host that registers later on the session bus gets the icon
// then. The constructor also asks the notification server whether it reads markup, and the answer
// decides how later balloon texts are escaped. Clicks are passed on to callbacks that the owner
// may set.
constexpr qsizetype kTooltipLimit = 127;
constexpr qsizetype kTitleLimit = 63;
constexpr qsizetype kTextLimit = 255;
constexpr int kBalloonMs = 10000;
} // namespace

// The cut comes last and counts the brand name and the line breaks too, so a long label can push
// the display name out. An inactive account leaves just the brand name.
QString trayTooltip(bool accountActive, const QString& label, const QString& username,
                    const QString& displayName) {
    QString text = QString::fromLatin1(kBrandName);
    if (accountActive) {
        const QString name = label.isEmpty() ? username : label;
        for (const QString& line : {name, displayName}) {
            if (!line.isEmpty())
                text += u'\n' + line;
        }
    }
    return text.left(kTooltipLimit);
}

QString balloonTitle(const QString& title) {
    return title.left(kTitleLimit);
}

QString balloonText(const QString& text, bool serverReadsMarkup) {
    // Cut before escaping, so that an entity such as &lt; is never split. The limit holds for the
    // characters shown; the escaped string may be longer, as one < becomes four characters.
    const QString shown = text.left(kTextLimit);
    return serverReadsMarkup ? shown.toHtmlEscaped() : shown;
}

// The callbacks are tested at each click, not here, so the owner can set them after construction
// or leave them empty.
TrayIcon::TrayIcon(QObject* parent) : QObject(parent), m_icon(new QSystemTrayIcon(this)) {
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && onLeftClick)
                    onLeftClick();
                else if (reason == QSystemTrayIcon::Context && onRightClick)
                    onRightClick();
            });
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, [this] {
        if (onBalloonClick)
            onBalloonClick();
    });
    // The desktop's panel restarted: its new tray learns of the icon again.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_watcher = new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"), bus,
                                            QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
            // Hiding first makes the following show() a real change; on an icon already visible it
            // would do nothing, and the new tray would not hear of it.
            if (m_icon->isVisible())
                m_icon->hide();
            // An icon that the program has hidden stays hidden when a tray arrives.
            if (m_wanted)
                m_icon->show();
        });
    }
    askNotificationServer();
}

void TrayIcon::askNotificationServer() {
    // Notifications go to the server over D-Bus when the tray is a
    // StatusNotifierItem; the other tray's balloon shows plain text.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus or a registered tray watcher nothing is asked, and m_serverReadsMarkup
    // stays false.
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")))
        return;
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"));
    // The call is asynchronous, so the window thread does not wait for the server. Until a reply
    // comes, balloons use the value the flag already has.
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<QStringList> reply = *call;
                if (!reply.isError())
                    m_serverReadsMarkup = reply.value().contains(QStringLiteral("body-markup"));
                // The watcher is still sending its signal here, so its deletion is left to the
                // event loop.
                call->deleteLater();
            });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::available() {
    // The tests say which kind of desktop they play.
    const QByteArray tested = qgetenv("TALLUX_TEST_TRAY");
    // When the variable is set, "1" means a tray and any other text means none; unset or empty, Qt
    // is asked.
    if (!tested.isEmpty())
        return tested == "1";
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show() {
    // Recorded before the tray is looked for, so that the bus watcher can show the icon later even
    // if there is no tray now.
    m_wanted = true;
    // Set only when there is none yet: setMissedCalls() may have chosen an icon before the first
    // show().
    if (m_icon->icon().isNull())
        m_icon->setIcon(programIcon(m_missed ? kIconTrayMissedCalls : kIconProgram));
    const bool trayNow = available();
    if (!trayNow)
        qInfo("No tray on this desktop: the window's close button minimises it");
    // On X11 a tray that comes later docks the icon; elsewhere only a
    // StatusNotifierItem host can, and the watcher below shows the icon when
    // one comes.
    if (trayNow || QGuiApplication::platformName() == u"xcb")
        m_icon->show();
}

void TrayIcon::hide() {
    m_wanted = false;
    m_icon->hide();
}

void TrayIcon::setMissedCalls(bool missed) {
    // The icon is not set again when nothing changed. A change is applied even while the icon is
    // hidden, and is seen at the next show().
    if (missed == m_missed)
        return;
    m_missed = missed;
    m_icon->setIcon(programIcon(missed ? kIconTrayMissedCalls : kIconProgram));
}

void TrayIcon::setTooltip(const QString& text) {
    m_icon->setToolTip(text);
}

QString TrayIcon::tooltip() const {
    return m_icon->toolTip();
}

void TrayIcon::showBalloon(const QString& title, const QString& text, BalloonKind kind) {
    // Any kind other than Error and Warning is shown as information.
    const QSystemTrayIcon::MessageIcon icon = kind == BalloonKind::Error ? QSystemTrayIcon::Critical
                                              : kind == BalloonKind::Warning
                                                  ? QSystemTrayIcon::Warning
                                                  : QSystemTrayIcon::Information;
    // Title and text are cut here, so callers can pass them at full length and unescaped.
    m_icon->showMessage(balloonTitle(title), balloonText(text, m_serverReadsMarkup), icon,
                        kBalloonMs);
}

} // namespace tallux
