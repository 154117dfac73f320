// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/calls/CallWindow.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/CallOperations.h"
#include "sip/CallTabs.h"
#include "sip/StatusIcons.h"
#include "ui/calls/CallHistoryView.h"
#include "ui/calls/CallTabBar.h"
#include "ui/calls/TransferDialog.h"
#include "ui/controls/AccessibleRoles.h"
#include "ui/controls/ButtonKeys.h"
#include "ui/controls/Icons.h"
#include "ui/controls/SolidButton.h"
#include "ui/controls/Theme.h"
#include "ui/dialpad/DialPad.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Desktop.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QWindow>

namespace tallux {

namespace {

const QColor kCallFace(76, 217, 100);
const QColor kEndFace(255, 59, 48);
constexpr int kHoldIconSize = 20;
constexpr int kTabIconSize = 16;
constexpr int kMargin = 4;

// Peers' names go into tab and menu texts, where "&" marks a shortcut.
QString literal(QString text) {
    // The name "R&D" becomes "R&&D", which Qt draws as R&D; left single, the mark would vanish and
    // underline the next letter.
    return text.replace(u'&', QStringLiteral("&&"));
}

QString tabTitle(const CallTab& tab) {
    return tab.name.isEmpty() ? tab.number : tab.name;
}

// A tab shows at most this much of its title (the window's title shows it
// all): the tab bar need not elide hundreds of titles on every change.
constexpr qsizetype kTabTitleChars = 32;

// The ellipsis counts towards the limit: 32 characters stay as they are, 33 become the first 31
// and the ellipsis.
QString shortTitle(const QString& title) {
    return title.size() <= kTabTitleChars ? title : title.left(kTabTitleChars - 1) + QChar(0x2026);
}

int iconNumber(TabIcon icon) {
    switch (icon) {
    case TabIcon::Unread:
        return kIconTabUnread;
    case TabIcon::Missed:
        return kIconTabMissed;
    case TabIcon::Incoming:
        return kIconIncomingCall;
    case TabIcon::Outgoing:
        return kIconOutgoingCall;
    case TabIcon::Held:
        return kIconHold;
    case TabIcon::RemoteHeld:
        return kIconRemoteHold;
    case TabIcon::RemoteHeldConference:
        return kIconRemoteHoldConference;
    case TabIcon::Connected:
        return kIconConnected;
    case TabIcon::ConnectedEncrypted:
        return kIconConnectedEncrypted;
    case TabIcon::Conference:
        return kIconConference;
    case TabIcon::ConferenceEncrypted:
        return kIconConferenceEncrypted;
    case TabIcon::None:
        break;
    }
    return 0;
}

QPushButton* textButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    return button;
}

} // namespace

CallWindow::CallWindow(Desktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window), m_desktop(desktop), m_dark(Theme::instance().dark()) {
    setObjectName(QStringLiteral("callWindow"));
    setWindowTitle(translate(QStringLiteral("Calls")));
    announceAsWindow(this);
    buildControls();
    connect(&Theme::instance(), &Theme::darkChanged, this, [this](bool dark) {
        m_dark = dark; // the icons are drawn for the palette
        // m_dark is part of each tab's source, so after a change of theme syncTabs finds every tab
        // different and gives it a fresh icon.
        refresh();
    });
    // No call yet: the call buttons wait (their icons load with the first call).
    for (QPushButton* button : {m_call, m_hold, m_transfer, m_conference, m_end})
        button->hide();
    m_lastCall->setEnabled(false);
    m_closeAll->setEnabled(false);
}

void CallWindow::buildControls() {
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshDelayMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CallWindow::refresh);
    m_tabs = new CallTabBar(this);
    m_tabs->setObjectName(QStringLiteral("callTabs"));
    m_tabs->setAccessibleName(translate(QStringLiteral("Calls")));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone); // titles come short (shortTitle)
    m_tabs->setIconSize(QSize(kTabIconSize, kTabIconSize));
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tabs->installEventFilter(this);
    // This also fires when syncTabs itself changes the bar; m_syncing tells those changes from the
    // user's.
    connect(m_tabs, &QTabBar::currentChanged, this, &CallWindow::tabSelected);
    connect(m_tabs, &QTabBar::tabCloseRequested, this,
            [this](int index) { closeTab(index, false); });
    connect(m_tabs, &QWidget::customContextMenuRequested, this, &CallWindow::openTabMenu);

    m_history = new CallHistoryView(this);
    m_history->setObjectName(QStringLiteral("history"));
    m_history->setAccessibleName(translate(QStringLiteral("History")));
    m_history->setTabChangesFocus(true);

    m_lastCall =
        textButton(QStringLiteral("lastCall"), translate(QStringLiteral("Last Call")), this);
    m_closeAll =
        textButton(QStringLiteral("closeAll"), translate(QStringLiteral("Close All")), this);
    m_call = textButton(QStringLiteral("call"), translate(QStringLiteral("Answer")), this);
    setSolidFace(m_call, kCallFace, Qt::white);
    m_hold = textButton(QStringLiteral("hold"), QString(), this);
    m_hold->setCheckable(true);
    m_hold->setAccessibleName(translate(QStringLiteral("Hold")));
    m_hold->setToolTip(translate(QStringLiteral("Hold")));
    m_hold->setIconSize(QSize(kHoldIconSize, kHoldIconSize));
    m_transfer =
        textButton(QStringLiteral("transfer"), translate(QStringLiteral("Transfer")), this);
    m_conference =
        textButton(QStringLiteral("conference"), translate(QStringLiteral("Conference")), this);
    m_end = textButton(QStringLiteral("end"), translate(QStringLiteral("End")), this);
    setSolidFace(m_end, kEndFace, Qt::white);

    connect(m_lastCall, &QPushButton::clicked, this, &CallWindow::selectLastCall);
    connect(m_closeAll, &QPushButton::clicked, this, &CallWindow::closeTabsWithoutCall);
    connect(m_call, &QPushButton::clicked, this, &CallWindow::callClicked);
    connect(m_hold, &QPushButton::clicked, this, [] { toggleHold(); });
    connect(m_transfer, &QPushButton::clicked, this, &CallWindow::transferClicked);
    connect(m_conference, &QPushButton::clicked, this, &CallWindow::conferenceClicked);
    connect(m_end, &QPushButton::clicked, this, &CallWindow::endClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lastCall);
    buttons->addWidget(m_closeAll);
    buttons->addStretch(1);
    for (QPushButton* button : {m_call, m_hold, m_transfer, m_conference, m_end})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(m_tabs);
    layout->addWidget(m_history, 1);
    layout->addLayout(buttons);
    QWidget::setTabOrder(m_tabs, m_history);
    // The keyboard starts at the tabs when the window first comes forward.
    m_tabs->setFocus();
}

// --- the tabs ---

void CallWindow::refresh() {
    // A direct refresh also serves whatever scheduleRefresh had pending, so the timer need not
    // fire.
    m_refreshTimer.stop();
    syncTabs();
    refreshCurrentTab();
}

// A running timer is left alone: starting it again at each event would push the refresh back for
// as long as the events keep coming.
void CallWindow::scheduleRefresh() {
    // Events come in bursts: a call's INVITE, its answer, the ACK and the
    // media within a few milliseconds, a flood of requests, calls at a high
    // rate. The window follows a burst once, when it is over, and at most
    // once per kRefreshDelayMs however long the burst.
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

// The values stand in the order of TabSource's fields, and matches() has to compare each of them:
// a field missing there would let a changed tab keep its old text or icon.
CallWindow::TabSource CallWindow::TabSource::of(const CallTab& tab, bool current, qsizetype seen,
                                                bool dark) {
    return {tab.id,     tab.name,  tab.number,    tab.lineCount(),
            tab.callId, tab.state, tab.connected, tab.incoming,
            current,    seen,      dark};
}

// Numbers and flags come first and the two strings last, so a changed number or flag ends the
// comparison before any text is compared.
bool CallWindow::TabSource::matches(const CallTab& tab, bool isCurrent, qsizetype seenLines,
                                    bool isDark) const {
    return id == tab.id && lines == tab.lineCount() && callId == tab.callId && state == tab.state &&
           connected == tab.connected && incoming == tab.incoming && current == isCurrent &&
           seen == seenLines && dark == isDark && name == tab.name && number == tab.number;
}

// Brings the tab bar in line with callTabs() in three steps: work out what each tab shows
// (m_computed), add and remove tabs until m_ids equals the wanted order, then apply the
// differences. m_ids, m_shown and the bar's tabs run in parallel by index, so a tab added to or
// removed from one has to be added to or removed from all three.
void CallWindow::syncTabs() {
    CallTabs& tabs = callTabs();
    // Inserting, removing and selecting tabs can emit currentChanged. Without the flag tabSelected
    // would answer by selecting in callTabs() and refreshing, in the middle of this update.
    m_syncing = true;
    const int current = tabs.currentIndex();
    // The tab on show counts as read up to its last line, and keeps that mark when another tab
    // becomes current.
    if (current >= 0)
        m_seen[tabs.at(current).id] = tabs.at(current).lineCount();
    // What each tab is to show, worked out again only for a tab that changed
    // or holds a call: with a thousand tabs of earlier calls open, the rest
    // costs a comparison each. The tab bar lays out every tab again for each
    // tab added, removed or changed: only what differs is touched, and a new
    // tab comes with its text and icon.
    std::vector<int> ids;
    ids.reserve(size_t(tabs.count()));
    std::vector<int> changed;
    m_computed.resize(size_t(tabs.count()));
    for (int i = 0; i < tabs.count(); ++i) {
        const CallTab& tab = tabs.at(i);
        const auto seen = m_seen.constFind(tab.id);
        const qsizetype seenLines = seen == m_seen.cend() ? -1 : *seen;
        Computed& computed = m_computed[size_t(i)];
        ids.push_back(tab.id);
        // A tab with a call is always worked out again, because the call's own view, such as its
        // media status or encryption, is not part of the source. The entries go by position: after
        // a removal the tabs behind meet another tab's id here and are recomputed.
        if (tab.callId < 0 && computed.source.matches(tab, i == current, seenLines, m_dark))
            continue;
        const std::optional<CallView> call =
            tab.callId >= 0 ? callView(tab.callId) : std::optional<CallView>();
        ShownTab shown;
        shown.text = literal(shortTitle(tabTitle(tab)));
        shown.toolTip = tab.number;
        // With 3 lines seen and 5 present a tab in the background is unread. One never shown has
        // -1, raised to 0, so it is unread from its first line on but not while empty.
        shown.unread = i != current && tab.lineCount() > std::max<qsizetype>(seenLines, 0);
        shown.icon = tabIcon(tab, call, shown.unread);
        shown.dark = m_dark;
        shown.valid = true;
        computed = Computed{TabSource::of(tab, i == current, seenLines, m_dark), std::move(shown)};
        changed.push_back(i);
    }
    // A new tab gets all its looks here; its entry in m_shown is the same ShownTab, so the loop
    // over the changed tabs passes it by.
    const auto insert = [&](qsizetype at, const ShownTab& shown) {
        m_tabs->insertTab(int(at), programIcon(iconNumber(shown.icon)), shown.text);
        m_tabs->setTabToolTip(int(at), shown.toolTip);
        m_tabs->setTabData(int(at), int(shown.icon));
        if (shown.unread)
            m_tabs->setTabTextColor(int(at), palette().color(QPalette::Link));
    };
    if (ids != m_ids) {
        // Tabs are only added at the end and removed anywhere: the order stays.
        const QSet<int> wantedIds(ids.begin(), ids.end());
        const QSet<int> shownIds(m_ids.begin(), m_ids.end());
        // Walks both lists with one index. From {1, 2, 3} to {1, 3, 4}: 1 matches, 2 is removed
        // without advancing, 3 then matches at index 1 and 4 is inserted at index 2.
        size_t i = 0;
        while (i < m_ids.size() || i < ids.size()) {
            if (i < m_ids.size() && i < ids.size() && m_ids[i] == ids[i]) {
                ++i;
            } else if (i < m_ids.size() && !wantedIds.contains(m_ids[i])) {
                m_tabs->removeTab(int(i));
                m_ids.erase(m_ids.begin() + qsizetype(i));
                m_shown.erase(m_shown.begin() + qsizetype(i));
            } else if (i < ids.size() && !shownIds.contains(ids[i])) {
                insert(qsizetype(i), m_computed[i].shown);
                m_ids.insert(m_ids.begin() + qsizetype(i), ids[i]);
                m_shown.insert(m_shown.begin() + qsizetype(i), m_computed[i].shown);
                ++i;
            } else {
                // Out of order after all: start again from scratch.
                while (m_tabs->count() > 0)
                    m_tabs->removeTab(0);
                m_ids.clear();
                m_shown.clear();
                for (size_t k = 0; k < ids.size(); ++k) {
                    insert(qsizetype(k), m_computed[k].shown);
                    m_ids.push_back(ids[k]);
                    m_shown.push_back(m_computed[k].shown);
                }
                break;
            }
        }
        // The marks of tabs that went.
        for (auto it = m_seen.begin(); it != m_seen.end();)
            it = wantedIds.contains(it.key()) ? std::next(it) : m_seen.erase(it);
    }
    // By now m_shown has an entry for each tab at its final index, so the indices collected above
    // are valid in it.
    for (int i : changed) {
        const ShownTab& now = m_computed[size_t(i)].shown;
        ShownTab& was = m_shown[size_t(i)];
        if (was == now)
            continue;
        // setText and setIcon are used, not the base class's setters, since they drop the size
        // kept for the tab.
        if (was.text != now.text)
            m_tabs->setText(i, now.text);
        if (was.toolTip != now.toolTip)
            m_tabs->setTabToolTip(i, now.toolTip);
        if (was.icon != now.icon || was.dark != now.dark) {
            m_tabs->setIcon(i, programIcon(iconNumber(now.icon)));
            m_tabs->setTabData(i, int(now.icon));
        }
        // An invalid QColor gives the tab back its default colour.
        if (was.unread != now.unread || was.dark != now.dark)
            m_tabs->setTabTextColor(i, now.unread ? palette().color(QPalette::Link) : QColor());
        was = now;
    }
    // Comes last, when index `current` means the same tab in the bar as in callTabs(), and before
    // m_syncing is cleared.
    if (current >= 0 && m_tabs->currentIndex() != current)
        m_tabs->setCurrentIndex(current);
    m_syncing = false;
}

TabIcon CallWindow::tabIconAt(int index) const {
    return TabIcon(m_tabs->tabData(index).toInt());
}

void CallWindow::refreshCurrentTab() {
    const CallTab* tab = callTabs().current();
    const int callId = tab ? tab->callId : -1;
    const std::optional<CallView> call = callId >= 0 ? callView(callId) : std::optional<CallView>();
    const QString key = tab ? tab->number : QString();
    // The number and the call id together tell one call from another: a second call on the same
    // tab changes the id from -1 to, say, 3 and counts as new. An open menu or transfer dialog
    // would otherwise stay up over a call it was not opened for.
    if (key != m_shownKey || callId != m_shownCallId) {
        // Another call is current now: what was open for the last one goes.
        m_shownKey = key;
        m_shownCallId = callId;
        cancelMenus();
        closeTransferDialogOfCurrentCall(m_desktop);
    }
    setWindowTitle(tab ? tabTitle(*tab) : translate(QStringLiteral("Calls")));

    const CallButtons buttons = callButtons(tab != nullptr, call);
    m_call->setText(buttons.answer ? translate(QStringLiteral("Answer"))
                                   : translate(QStringLiteral("Call")));
    m_call->setAccessibleName(m_call->text());
    m_call->setVisible(buttons.call);
    m_end->setVisible(buttons.end);
    m_hold->setVisible(buttons.hold);
    // setChecked emits no clicked signal, so showing the hold state does not call toggleHold. A
    // click flips the button by itself, and this sets it to what the call's view says.
    m_hold->setChecked(buttons.holdChecked);
    m_hold->setIcon(programIcon(kIconHold));
    m_transfer->setVisible(buttons.transfer);
    m_conference->setVisible(buttons.conference);
    m_lastCall->setEnabled(tab != nullptr);
    m_closeAll->setEnabled(tab != nullptr);

    if (tab)
        m_history->showLines(tab->id, tab->history, tab->dropped);
    else
        m_history->clearLines();
    showPartyOnTheDialPad(tab, call);
}

void CallWindow::showPartyOnTheDialPad(const CallTab* tab, const std::optional<CallView>& call) {
    if (!settingsStore().singleMode)
        return;
    DialPad* pad = dialPadOf(m_desktop);
    if (!pad)
        return;
    // No tab means an empty text, which clears the pad; an empty optional from singleModePadText
    // means the pad is left alone. The comparison below avoids showing the same party again at
    // each refresh.
    const std::optional<QString> text =
        tab ? singleModePadText(tab->name, tab->number, call) : QString();
    if (text && pad->number() != *text)
        pad->showParty(*text);
}

void CallWindow::tabSelected(int index) {
    if (m_syncing || index < 0)
        return;
    callTabs().select(index);
    // The refresh has to come before the hold test: it sets m_hold for the tab just selected, and
    // the test reads the button, not the call.
    refresh();
    // A held call that becomes current is resumed (the others are held).
    if (m_hold->isVisible() && m_hold->isChecked())
        toggleHold();
}

// Returns true just when a tab was removed. A tab with a call is hung up first, or left alone if
// onlyWithoutCall is set.
bool CallWindow::closeTab(int index, bool onlyWithoutCall) {
    CallTabs& tabs = callTabs();
    if (index < 0 || index >= tabs.count())
        return false;
    // A copy, since the hang-up can change the list of tabs and with it the index.
    const QString key = tabs.at(index).number;
    if (const int callId = tabs.at(index).callId; callId >= 0) {
        if (onlyWithoutCall)
            return false;
        hangupCall(callId);
    }
    // Hanging up refreshed the window: the tab is found again by its key.
    for (int i = 0; i < tabs.count(); ++i) {
        if (tabs.at(i).number == key) {
            tabs.remove(i);
            refresh();
            return true;
        }
    }
    return false;
}

void CallWindow::closeTabsWithoutCall() {
    // From the end down, so that removing tab i shifts only tabs already dealt with.
    for (int i = callTabs().count() - 1; i >= 0; --i)
        closeTab(i, true);
}

void CallWindow::selectLastCall() {
    const int last = lastTabWithCall(callTabs());
    if (last < 0)
        return;
    callTabs().select(last);
    refresh();
}

// --- buttons and menus ---

void CallWindow::callClicked() {
    const CallTab* tab = callTabs().current();
    if (!tab)
        return;
    // The one button serves both uses: with a call in the tab it answers, without one it calls
    // from the tab.
    if (tab->callId >= 0)
        answerCall(tab->callId, 0);
    else
        callFromTab(false);
}

void CallWindow::endClicked() {
    if (const CallTab* tab = callTabs().current(); tab && tab->callId >= 0)
        endCall(tab->callId);
}

void CallWindow::transferClicked() {
    const SettingsStore& store = settingsStore();
    // With the feature code switched on and filled in, the blind transfer dialog opens straight
    // away; otherwise the menu needs a current call, and without one the click does nothing.
    if (store.enableFeatureCodeAT && !store.featureCodeAT.isEmpty()) {
        openTransferDialog(m_desktop, TransferMode::Blind);
        return;
    }
    const int callId = currentCallId();
    if (const std::optional<CallView> current = callView(callId))
        openMenu(transferMenu(*current, otherCallViews(callId)), m_transfer,
                 QStringLiteral("transferMenu"));
}

void CallWindow::conferenceClicked() {
    const CallTab* tab = callTabs().current();
    const int callId = currentCallId();
    if (const std::optional<CallView> current = callView(callId); current && tab)
        openMenu(conferenceMenu(*current, otherCallViews(callId), tabTitle(*tab)), m_conference,
                 QStringLiteral("conferenceMenu"));
}

void CallWindow::openMenu(const std::vector<CallMenuItem>& items, QWidget* button,
                          const QString& name) {
    cancelMenus();
    // popup() returns at once, so the menu must outlive this function; WA_DeleteOnClose frees it
    // when it closes. It opens at the button's lower left corner.
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenu(*menu, items);
    m_menu = menu;
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void CallWindow::fillMenu(QMenu& menu, const std::vector<CallMenuItem>& items) {
    for (const CallMenuItem& item : items) {
        // An item without a command is a submenu, filled by the same method from its children.
        if (item.command == CallCommand::None) {
            QMenu* submenu = menu.addMenu(literal(item.text));
            submenu->setEnabled(item.enabled);
            fillMenu(*submenu, item.children);
            continue;
        }
        QAction* action = menu.addAction(literal(item.text));
        action->setEnabled(item.enabled);
        // Command and call id are captured by value, as the list of items is gone by the time an
        // entry is clicked.
        connect(action, &QAction::triggered, this,
                [this, command = item.command, callId = item.callId] {
                    runMenuCommand(command, callId);
                });
    }
}

// callId was fixed when the menu was filled and is used by TransferToCall and MergeCall alone; the
// current call is looked up at the click.
void CallWindow::runMenuCommand(CallCommand command, int callId) {
    switch (command) {
    case CallCommand::BlindTransfer:
        openTransferDialog(m_desktop, TransferMode::Blind);
        break;
    case CallCommand::AttendedTransfer:
        openTransferDialog(m_desktop, TransferMode::Attended);
        break;
    case CallCommand::TransferToCall:
        transferToCall(currentCallId(), callId);
        break;
    case CallCommand::Add:
        openTransferDialog(m_desktop, TransferMode::InviteToConference);
        break;
    case CallCommand::MergeCall:
        mergeCall(callId);
        break;
    case CallCommand::MergeAll:
        mergeAll();
        break;
    case CallCommand::Separate:
        separateCall();
        break;
    case CallCommand::SeparateAll:
        separateAll();
        break;
    case CallCommand::Disconnect:
        disconnectFromConference();
        break;
    case CallCommand::None:
        break;
    }
}

void CallWindow::openTabMenu(const QPoint& position) {
    cancelMenus();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("tabMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(translate(QStringLiteral("Last Call")), this, &CallWindow::selectLastCall);
    menu->addAction(translate(QStringLiteral("Close All")), this,
                    &CallWindow::closeTabsWithoutCall);
    m_menu = menu;
    // The position comes from the tab bar's signal, hence in the bar's coordinates.
    menu->popup(m_tabs->mapToGlobal(position));
}

void CallWindow::cancelMenus() {
    if (m_menu)
        m_menu->close();
}

// --- showing, closing, placement ---

void CallWindow::showWindow(bool foreground) {
    // The stored place is applied once, before the window is first shown; later the window keeps
    // its own. Until m_placed is set, storePlacement writes nothing, so early moves and resizes
    // cannot overwrite the stored values.
    if (!m_placed && m_desktop.window) {
        const QRect place = m_desktop.window->callWindowRect();
        if (place.isValid()) {
            resize(place.size());
            move(place.topLeft());
        }
        m_placed = true;
    }
    if (!isVisible()) {
        const bool mainOnScreen =
            m_desktop.window && m_desktop.window->isVisible() && !m_desktop.window->isMinimized();
        if (!foreground && !mainOnScreen)
            return; // it comes with the main window
        setAttribute(Qt::WA_ShowWithoutActivating, !foreground);
        // Qt copies the attribute to the native window only when it creates it, so a window shown
        // before needs the property set as well.
        if (QWindow* handle = windowHandle())
            handle->setProperty("_q_showWithoutActivating", !foreground);
        show();
    } else if (foreground && isMinimized()) {
        showNormal();
    }
    m_hiddenWithMain = false;
    if (foreground) {
        raise();
        // Each state of a call asks again; asking the window system to
        // activate a window that already is costs a round trip.
        if (!isActiveWindow())
            activateWindow();
    }
}

void CallWindow::followMinimize() {
    if (settingsStore().singleMode || !isVisible())
        return;
    // Set only if the window was on screen, so followRestore can tell it from one the user had
    // closed.
    m_hiddenWithMain = true;
    hide();
}

void CallWindow::followRestore(bool fromTray) {
    if (settingsStore().singleMode || isVisible())
        return;
    // From the tray the window returns if a tab holds a call or the window was hidden along with
    // the main one; otherwise any open tab is enough. Three tabs of ended calls in a window the
    // user closed thus stay hidden when restoring from the tray.
    const bool wanted =
        fromTray ? lastTabWithCall(callTabs()) >= 0 || m_hiddenWithMain : callTabs().count() > 0;
    if (wanted)
        showWindow(false);
}

void CallWindow::closeEvent(QCloseEvent* event) {
    // A close never destroys the window: the event is refused and windowCloseAction picks one
    // step. Ending a call or selecting a tab does not hide the window here, so it takes another
    // close to do that; hiding comes after hangupAll.
    event->ignore();
    CallTabs& tabs = callTabs();
    const WindowClose action = windowCloseAction(tabs);
    switch (action.kind) {
    case WindowClose::Kind::EndCall:
        endCall(tabs.at(action.index).callId);
        break;
    case WindowClose::Kind::SelectTab:
        tabs.select(action.index);
        refresh();
        break;
    case WindowClose::Kind::Hide:
        hangupAll(false);
        hide();
        m_desktop.raiseWindow();
        break;
    }
}

void CallWindow::keyPressEvent(QKeyEvent* event) {
    // pressFocusedButton comes first; a key it takes gets no further.
    if (pressFocusedButton(event, this))
        return;
    // The tabs' close buttons are drawn on the bar, out of the keyboard's
    // reach: Ctrl+W closes the selected tab as its button would.
    if (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier) {
        if (m_tabs->currentIndex() >= 0)
            closeTab(m_tabs->currentIndex(), false);
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through closeEvent, so Escape may end a call or select a tab instead of hiding the
        // window.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CallWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tabs && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release is swallowed whether or not a tab lies under it. Unlike Close All, a middle
        // click also hangs up the tab's call.
        if (mouse->button() == Qt::MiddleButton) {
            if (const int index = m_tabs->tabAt(mouse->position().toPoint()); index >= 0)
                closeTab(index, false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CallWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    storePlacement();
}

void CallWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    storePlacement();
}

void CallWindow::storePlacement() {
    // A maximized or minimized window is not stored, so the last normal place survives.
    if (!m_placed || !isVisible() || windowState() != Qt::WindowNoState)
        return;
    SettingsStore& store = settingsStore();
    // x() and y() include the window frame, width() and height() do not, which matches the move()
    // and resize() in showWindow; the position from geometry() would make the window creep by the
    // frame each time it is placed.
    const QRect place(x(), y(), width(), height());
    if (place == QRect(store.messagesX, store.messagesY, store.messagesW, store.messagesH))
        return;
    store.messagesX = place.x();
    store.messagesY = place.y();
    store.messagesW = place.width();
    store.messagesH = place.height();
    if (m_desktop.window)
        m_desktop.window->scheduleSettingsSave();
}

} // namespace tallux
