// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main window: the tab strip with the dial pad, call log and contacts
// pages, the Menu button, the status bar and the tray icon; the menu and its
// commands, the keyboard, the window's placement and the timers it keeps
// (settings save, idle detection). Other copies of the program find it by its
// name "TALLUX". Closing it with the title bar's button only hides it; the
// program ends by Exit or a close request. Window thread only.
#include "ui/main/KeyTable.h"
#include "ui/main/MainMenu.h"
#include "ui/main/WindowPlacement.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedWidget;
class QTabBar;

namespace tallux {

class AnchoredResizing;
class DialogHost;
class IconButton;
class IdleTime;
class StatusBar;
class TrayIcon;
struct Desktop;
struct ServerCertificate;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    enum Tab { PhoneTab = 0, LogsTab = 1, ContactsTab = 2 };

    explicit MainWindow(Desktop& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- status bar ---
    void showStatus(const QString& text, int icon);
    QString statusText() const;
    int statusIcon() const;
    void setUserNamePane(const QString& text);
    StatusBar* statusBar() const { return m_statusBar; }

    // --- tabs ---
    // 0, 1, 2 select that tab; -1 the next and -2 the previous one, wrapping
    // around. False when the tab does not change.
    bool selectTab(int index);
    int currentTab() const;
    QWidget* page(int index) const;
    // Puts the page that fills a tab in place of the empty one (the window
    // owns it from then on).
    void setPage(int index, QWidget* page);
    void focusCurrentTab();

    // --- missed calls, tray ---
    void setMissedCalls(bool unseen);
    bool missedCallsUnseen() const { return m_missedCalls; }
    // The tray icon, its tooltip and the call log tab's icon follow.
    void updateTrayAndCallLogTab();
    void showTrayBalloon(const QString& title, const QString& text, bool warning);
    // A notification of the desktop's notification server; the tray's
    // balloon where there is none.
    void showNotification(const QString& title, const QString& text);
    // The tray click: hides a window on screen, else shows it with what
    // belongs to it; not from the tray it always comes forward.
    void showFromTray(bool fromTray);
    TrayIcon* trayIcon() const { return m_tray; }

    // --- menu and commands ---
    std::vector<MenuEntry> mainMenuEntries() const;
    // From the tray the menu opens without showing a hidden window.
    void openMainMenu(bool atButton, bool fromTray = false);
    void runCommand(int command);
    // What the keyboard table says (tests call it with a key).
    void runKeyAction(const KeyAction& action);
    // The account dialog on the active account (on a new one when none is
    // active); with `focusPassword`, its password field takes the focus.
    void openAccountDialog(bool focusPassword);
    void openCertificateDialog(const ServerCertificate& certificate);
    // The dialogs that exist at most once.
    DialogHost& dialogs() const { return *m_dialogs; }

    // --- placement and timers ---
    // Sizes and places the window (and computes the call window's place)
    // from the settings; called once before it is first shown.
    void place();
    QRect callWindowRect() const { return m_callWindowRect; }
    void setAlwaysOnTop(bool on);
    // Restarts the 5-second timer after which the settings are written.
    void scheduleSettingsSave();
    void setSettingsSaveDelay(int ms) { m_saveTimer.setInterval(ms); }
    void setIdleTimerRunning(bool running);
    void setIdleSource(std::function<std::optional<qint64>()> source);

    // Test hooks: what the window did without a display to show it.
    int settingsWrites() const { return m_settingsWrites; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Icons follow light and dark.
    void refreshIcons();
    void tabChanged(int index);
    void saveSettingsNow();
    void importConfiguration();
    void saveDiagnosticsAs();
    void toggleMute(bool microphone);
    bool handleKeyPress(QKeyEvent* event);

    Desktop& m_desktop;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    IconButton* m_menuButton = nullptr;
    StatusBar* m_statusBar = nullptr;
    TrayIcon* m_tray = nullptr;
    AnchoredResizing* m_resizing = nullptr;
    DialogHost* m_dialogs = nullptr;
    QTimer m_saveTimer;
    QTimer m_idleTimer;
    std::function<std::optional<qint64>()> m_idleSource;
    std::unique_ptr<IdleTime> m_idleTime;
    QRect m_callWindowRect;
    bool m_missedCalls = false;
    bool m_iconsShown = false;
    bool m_placed = false;
    bool m_cornerAwaitsFrame = false; // first start: the corner still lacks the frame
    bool m_altAlone = false;
    int m_settingsWrites = 0;
};

} // namespace tallux
