// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The call window: one closable tab per remote party (the call tabs of
// callTabs()), the current tab's history and its call buttons (Last Call,
// Close All, Call or Answer, Hold, Transfer, Conference, End) with the
// transfer and conference menus. Created hidden with the main window and
// shown by the call handling; it follows the main window's minimise and
// restore, and keeps its place in the settings. The rules it applies are
// CallWindowRules. Window thread only.
#include "ui/calls/CallTabBar.h"
#include "ui/calls/CallWindowRules.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

class QMenu;
class QPushButton;

namespace tallux {

class CallHistoryView;
struct CallTab;
struct Desktop;

class CallWindow : public QWidget {
    Q_OBJECT
public:
    explicit CallWindow(Desktop& desktop, QWidget* parent = nullptr);

    // The tabs (titles, icons, the current one), the buttons and the
    // history follow callTabs().
    void refresh();
    // The same, kRefreshDelayMs after the first call of a burst: a burst of
    // call events refreshes the window once.
    void scheduleRefresh();
    static constexpr int kRefreshDelayMs = 10;
    // Shows the window at its place; `foreground` brings it forward and
    // activates it. A call that only rings, or ended, shows it (behind the
    // others) only while the main window is on screen.
    void showWindow(bool foreground);
    // Closes a tab, hanging up its call, unless `onlyWithoutCall` and it has one.
    bool closeTab(int index, bool onlyWithoutCall);
    // Close All: every tab without a call.
    void closeTabsWithoutCall();
    // Last Call: the last tab with a call becomes current.
    void selectLastCall();
    // Closes any open menu of the window.
    void cancelMenus();

    // The main window was minimised: this one goes too (and is to come back).
    void followMinimize();
    // The main window came back; from the tray this one comes with it when
    // it has calls, else when it has tabs.
    void followRestore(bool fromTray);

    CallTabBar* tabBar() const { return m_tabs; }
    CallHistoryView* history() const { return m_history; }
    // The icon a tab shows (tests read it).
    TabIcon tabIconAt(int index) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void syncTabs();
    void refreshCurrentTab();
    void showPartyOnTheDialPad(const CallTab* tab, const std::optional<CallView>& call);
    void tabSelected(int index);
    void callClicked();
    void endClicked();
    void transferClicked();
    void conferenceClicked();
    void openMenu(const std::vector<CallMenuItem>& items, QWidget* button, const QString& name);
    void fillMenu(QMenu& menu, const std::vector<CallMenuItem>& items);
    void runMenuCommand(CallCommand command, int callId);
    void openTabMenu(const QPoint& position);
    void storePlacement();

    Desktop& m_desktop;
    CallTabBar* m_tabs = nullptr;
    CallHistoryView* m_history = nullptr;
    QPushButton* m_lastCall = nullptr;
    QPushButton* m_closeAll = nullptr;
    QPushButton* m_call = nullptr;
    QPushButton* m_hold = nullptr;
    QPushButton* m_transfer = nullptr;
    QPushButton* m_conference = nullptr;
    QPushButton* m_end = nullptr;
    QPointer<QMenu> m_menu;
    // What a tab of the tab bar shows, as last set.
    struct ShownTab {
        QString text;
        QString toolTip;
        TabIcon icon = TabIcon::None;
        bool unread = false;
        bool dark = false;
        bool valid = false;

        bool operator==(const ShownTab&) const = default;
    };
    // What a tab of callTabs() was worked out from, and what it is to show.
    struct TabSource {
        int id = 0;
        QString name;
        QString number;
        qsizetype lines = 0;
        int callId = -1;
        int state = 0;
        bool connected = false;
        bool incoming = false;
        bool current = false;
        qsizetype seen = -1;
        bool dark = false;

        static TabSource of(const CallTab& tab, bool current, qsizetype seen, bool dark);
        // The same as `of` would give, without copying.
        bool matches(const CallTab& tab, bool current, qsizetype seen, bool dark) const;
    };
    struct Computed {
        TabSource source;
        ShownTab shown;
    };
    std::vector<Computed> m_computed; // per tab of callTabs()
    std::vector<int> m_ids;           // the tab bar's tabs, by tab id
    std::vector<ShownTab> m_shown;    // the same tabs, as shown
    QHash<int, qsizetype> m_seen;     // per tab id: the history lines shown to the user
    QString m_shownKey;               // the current tab and its call, as last shown
    int m_shownCallId = -1;
    bool m_syncing = false;
    QTimer m_refreshTimer; // scheduleRefresh's
    bool m_dark = false;
    bool m_placed = false;
    bool m_hiddenWithMain = false;
};

} // namespace tallux
