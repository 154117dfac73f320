// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The icon in the desktop's tray (a StatusNotifierItem on today's desktops):
// the program's icon or the missed-calls icon, a tooltip, notifications,
// left click, right click and a click on a notification. A tray that appears
// later (the desktop's panel restarts) gets the icon again. Without any tray
// nothing shows, and nothing fails. Window thread only.
#include <QObject>
#include <QString>

#include <functional>

class QSystemTrayIcon;
class QDBusServiceWatcher;

namespace tallux {

enum class BalloonKind { Information, Warning, Error };

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();
    void hide();
    // The desktop has a tray to show the icon in.
    static bool available();
    // The missed-calls icon instead of the program's; replaced only on a change.
    void setMissedCalls(bool missed);
    bool showsMissedCalls() const { return m_missed; }
    void setTooltip(const QString& text);
    QString tooltip() const;
    void showBalloon(const QString& title, const QString& text, BalloonKind kind);

    std::function<void()> onLeftClick;
    std::function<void()> onRightClick;
    std::function<void()> onBalloonClick;

private:
    void askNotificationServer();

    QSystemTrayIcon* m_icon;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_missed = false;
    bool m_wanted = false; // shown by the program, whether or not a tray shows it
    bool m_serverReadsMarkup = false;
};

// The tooltip: "TALLUX", then the active account's label (else its user
// name) and its display name, each on a line of its own when not empty; at
// most 127 characters.
QString trayTooltip(bool accountActive, const QString& label, const QString& username,
                    const QString& displayName);

// Balloon texts within the desktop's limits: title 63, text 255 characters.
// The texts carry peers' words (a caller's display name): where the
// desktop's notification server reads markup in the text (it says
// "body-markup"), the text is escaped, so that a name is never shown as
// markup or a link.
QString balloonTitle(const QString& title);
QString balloonText(const QString& text, bool serverReadsMarkup = false);

} // namespace tallux
