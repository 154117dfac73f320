// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main/MainWindow.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "platform/DesktopNotification.h"
#include "platform/IdleTime.h"
#include "sip/Accounts.h"
#include "sip/EngineState.h"
#include "sip/IdleDetection.h"
#include "sip/TlsTrust.h"
#include "ui/calls/CallWindow.h"
#include "ui/calls/IncomingCallWindow.h"
#include "ui/controls/AccessibleRoles.h"
#include "ui/controls/AnchoredResizing.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/Icons.h"
#include "ui/controls/Theme.h"
#include "ui/controls/WidgetTranslation.h"
#include "ui/main/DialogHost.h"
#include "ui/main/MainMenu.h"
#include "ui/main/StatusBar.h"
#include "ui/main/TrayIcon.h"
#include "ui/shell/Desktop.h"
#include "ui/shell/TestSeams.h"
#include "ui/shortcuts/Shortcuts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QWindow>

namespace tallux {

namespace {

// The window as designed at 96 dots per inch: a small dialog, the tab strip
// across its top, the pages below it, the status bar at the bottom.
constexpr int kDesignWidth = 243;
constexpr int kDesignHeight = 530;
constexpr int kTabStripHeight = 44;
constexpr int kTabIconSize = 32;
constexpr int kMenuButtonWidth = 40;
constexpr int kMenuIconSize = 16;
constexpr int kStatusBarHeight = 18;
constexpr int kSettingsSaveMs = 5000;

} // namespace

// Builds the window in a fixed order: timers and idle source, controls, dialogs, tray and, last,
// the event filter. Restoring a stored tab in buildControls can already run tabChanged, before
// m_dialogs and m_tray exist, so nothing on that path may use them yet.
MainWindow::MainWindow(Desktop& desktop, QWidget* parent) : QWidget(parent), m_desktop(desktop) {
    setObjectName(QString::fromLatin1(kBrandName));
    setWindowTitle(QString::fromLatin1(kBrandName));
    announceAsWindow(this);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSettingsSaveMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &MainWindow::saveSettingsNow);
    // Each look says when the next one is due: no timer ticks for nothing.
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(kIdleTickMs);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        const std::optional<qint64> idle = m_idleSource ? m_idleSource() : std::nullopt;
        onIdleTick(idle);
        // start() with a delay also replaces the interval, so after a stop
        // setIdleTimerRunning(true) waits for the delay computed last, not for kIdleTickMs.
        m_idleTimer.start(nextIdleLookMs(idle, engineState().presenceState));
    });
    setIdleSource({});
    buildControls();
    m_dialogs = new DialogHost(m_desktop, this);

    m_tray = new TrayIcon(this);
    m_tray->onLeftClick = [this] {
        showFromTray(true);
    };
    m_tray->onRightClick = [this] {
        openMainMenu(false, true);
    };
    m_tray->onBalloonClick = [this] {
        showFromTray(false);
    };
    // The icons (and the tray, which shows one) come once the window is on
    // screen: drawing them loads the SVG renderer, which need not delay it.
    QTimer::singleShot(0, this, [this] {
        // refreshIcons ends by updating the tray, so the tray icon has its state and tooltip
        // before it appears. With the window as the timer's context, the call is dropped if the
        // window is destroyed first.
        refreshIcons();
        m_tray->show();
    });
    connect(&Theme::instance(), &Theme::darkChanged, this, &MainWindow::refreshIcons);
    // Set on the application, the filter sees events on their way to other objects too, so the
    // window can act on keys while a control inside a page has the focus.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // Taken out before the members are destroyed, so that no event reaches eventFilter while the
    // window is half gone.
    qApp->removeEventFilter(this);
}

void MainWindow::buildControls() {
    const SettingsStore& store = settingsStore();
    resize(kDesignWidth, kDesignHeight);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setIconSize(QSize(kTabIconSize, kTabIconSize));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setAccessibleName(translate(QStringLiteral("Pages")));
    // The order must match the Tab enum, because the same index addresses the tab, its icon and
    // its page in m_pages.
    const char* const tabs[] = {"Phone", "Logs", "Contacts"};
    m_pages = new QStackedWidget(this);
    for (const char* tab : tabs) {
        const int index = m_tabs->addTab(QString());
        const QString name = translate(QString::fromLatin1(tab));
        m_tabs->setTabToolTip(index, name);
        // The tabs show icons only; their names are the tips.
        m_tabs->setAccessibleTabName(index, name);
        // An empty page holds the place until setPage puts the real one there. It accepts the
        // focus, so focusCurrentTab works with it as well.
        auto* page = new QWidget(m_pages);
        page->setObjectName(QString::fromLatin1(tab));
        page->setAccessibleName(name);
        page->setFocusPolicy(Qt::StrongFocus);
        m_pages->addWidget(page);
    }
    m_menuButton = new IconButton(this);
    m_menuButton->setObjectName(QStringLiteral("menu"));
    m_menuButton->setIconSize(QSize(kMenuIconSize, kMenuIconSize));
    m_menuButton->setAccessibleName(translate(QStringLiteral("Menu")));
    m_menuButton->setToolTip(translate(QStringLiteral("Menu")));
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] { openMainMenu(true); });

    m_statusBar = new StatusBar(this);
    connect(m_statusBar, &StatusBar::menuRequested, this, [this] { openMainMenu(false); });

    // The shortcut panel and the status bar make the window grow; the
    // controls are placed for that size, which is also the smallest.
    ShortcutPanelShape& panel = m_desktop.shortcuts.builtShape;
    // Records the panel shape the window is built for. place() reads this record again, so the
    // placement counts on the same growth even if the current shape has changed since.
    panel = m_desktop.shortcuts.currentShape();
    const QSize growth = shortcutPanelGrowth(panel.enabled, panel.bottom, panel.count);
    const int width = kDesignWidth + growth.width();
    const int height = kDesignHeight + growth.height();
    resize(width, height);
    m_tabs->setGeometry(0, 0, width - kMenuButtonWidth, kTabStripHeight);
    m_menuButton->setGeometry(width - kMenuButtonWidth, 0, kMenuButtonWidth, kTabStripHeight);
    // The pages get what the strip and the status bar leave: with no growth, 530 - 44 - 18 = 468
    // in height.
    m_pages->setGeometry(0, kTabStripHeight, width, height - kTabStripHeight - kStatusBarHeight);
    m_statusBar->setGeometry(0, height - kStatusBarHeight, width, kStatusBarHeight);
    m_resizing = new AnchoredResizing(this);
    m_resizing->anchor(m_tabs, {0, 0, 100, 0});
    m_resizing->anchor(m_menuButton, {100, 0, 0, 0});
    m_resizing->anchor(m_pages, {0, 0, 100, 100});
    m_resizing->anchor(m_statusBar, {0, 100, 100, 0});

    // Connected only after the tabs are added: the first addTab makes that tab current and signals
    // it, which would overwrite the stored tab with 0 and schedule a save.
    connect(m_tabs, &QTabBar::currentChanged, this, &MainWindow::tabChanged);
    // A stored index outside the bar, say 7, is ignored and the first tab stays selected.
    if (store.activeTab >= 0 && store.activeTab < m_tabs->count())
        m_tabs->setCurrentIndex(store.activeTab);
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    translateWindow(this);
}

void MainWindow::refreshIcons() {
    setWindowIcon(programIcon(kIconProgram));
    m_tabs->setTabIcon(PhoneTab, programIcon(kIconTabDialPad));
    m_tabs->setTabIcon(ContactsTab, programIcon(kIconTabContacts));
    m_menuButton->setIcon(programIcon(kIconMenu));
    // Must be set before the call below, which otherwise returns at once. That call also gives the
    // Logs tab its icon, left out above because it depends on the missed calls.
    m_iconsShown = true;
    updateTrayAndCallLogTab();
}

// --- status bar ---

void MainWindow::showStatus(const QString& text, int icon) {
    // The click action is chosen anew with each status. A refused certificate comes before the
    // account check, and its lambda holds a copy, so a later click does not depend on the stored
    // certificate still being there.
    m_statusBar->setStatus(text, icon);
    // Without an account the status line leads to adding one, and after a
    // refused server certificate to its dialog.
    if (const std::optional<ServerCertificate>& refused = refusedServerCertificate())
        m_statusBar->setClickAction(
            [this, certificate = *refused] { openCertificateDialog(certificate); },
            translate(QStringLiteral("Show Certificate...")));
    else if (accountConfigured())
        m_statusBar->setClickAction({});
    else
        m_statusBar->setClickAction([this] { runCommand(kCommandAddAccount); },
                                    translate(QStringLiteral("Add Account...")));
}

QString MainWindow::statusText() const {
    return m_statusBar->statusText();
}

int MainWindow::statusIcon() const {
    return m_statusBar->statusIcon();
}

void MainWindow::setUserNamePane(const QString& text) {
    m_statusBar->setSecondPane(text);
}

// --- tabs ---

bool MainWindow::selectTab(int index) {
    const int count = m_tabs->count();
    const int current = m_tabs->currentIndex();
    // With three tabs, -1 on tab 2 gives (2 + 1) % 3 = 0 and -2 on tab 0 gives (0 + 3 - 1) % 3 =
    // 2; adding count keeps the value from going negative. Other values pass unchanged, so -3 or 3
    // is refused by the range check.
    int next = index;
    if (index == -1)
        next = (current + 1) % count;
    else if (index == -2)
        next = (current + count - 1) % count;
    if (next < 0 || next >= count || next == current)
        return false;
    // Page, focus, stored tab and missed calls follow through the tab bar's signal, which runs
    // tabChanged.
    m_tabs->setCurrentIndex(next);
    return true;
}

int MainWindow::currentTab() const {
    return m_tabs->currentIndex();
}

QWidget* MainWindow::page(int index) const {
    return m_pages->widget(index);
}

void MainWindow::setPage(int index, QWidget* page) {
    QWidget* old = m_pages->widget(index);
    // With an unknown index or a null page nothing changes, and the window does not take over the
    // page.
    if (!old || !page)
        return;
    page->setObjectName(old->objectName());
    page->setAccessibleName(old->accessibleName());
    // The new page goes in first and pushes the old one to index + 1, so the other pages keep
    // their indexes once the old one is removed. removeWidget does not delete, hence deleteLater,
    // and the visible page is set again because removal can change it.
    m_pages->insertWidget(index, page);
    m_pages->removeWidget(old);
    old->deleteLater();
    m_pages->setCurrentIndex(m_tabs->currentIndex());
}

void MainWindow::focusCurrentTab() {
    if (QWidget* current = m_pages->currentWidget())
        current->setFocus(Qt::OtherFocusReason);
}

void MainWindow::tabChanged(int index) {
    m_pages->setCurrentIndex(index);
    // Arrows on the focused tab strip go from tab to tab and stay there.
    if (isVisible() && !m_tabs->hasFocus())
        focusCurrentTab();
    SettingsStore& store = settingsStore();
    // When the stored tab is restored at start the two are equal, so merely opening the window
    // schedules no save.
    if (index != store.activeTab) {
        store.activeTab = index;
        scheduleSettingsSave();
    }
    if (index == LogsTab)
        setMissedCalls(false);
}

// --- missed calls and tray ---

void MainWindow::setMissedCalls(bool unseen) {
    m_missedCalls = unseen;
    updateTrayAndCallLogTab();
}

void MainWindow::updateTrayAndCallLogTab() {
    // This also covers the start: a stored Logs tab leads here through tabChanged while m_tray is
    // still null.
    if (!m_iconsShown)
        return; // they follow the state once shown
    m_tray->setMissedCalls(m_missedCalls);
    // Only the tab's mark depends on the current tab. Calls missed while the Logs tab is open
    // still mark the tray icon, for the window may be hidden.
    const bool markTab = m_missedCalls && m_tabs->currentIndex() != LogsTab;
    m_tabs->setTabIcon(LogsTab, programIcon(markTab ? kIconTabCallLogMissed : kIconTabCallLog));
    const SettingsStore& store = settingsStore();
    QString tooltip = trayTooltip(store.accountId > 0, store.account.label, store.account.username,
                                  store.account.displayName);
    const MessageSummary& messages = m_desktop.messages;
    if (messages.waiting) {
        const QString counts = messageSummaryText(messages);
        tooltip += u'\n' + (messages.voice ? translate(QStringLiteral("Voicemail")) +
                                                 QStringLiteral(": ") + counts
                                           : counts);
    }
    // The messages come after the account text, so when the tooltip exceeds 127 characters the end
    // of the message line is cut first.
    m_tray->setTooltip(tooltip.left(127));
    m_statusBar->setMessages(messages.waiting, newVoiceMessages(messages),
                             messageSummaryText(messages));
}

void MainWindow::showTrayBalloon(const QString& title, const QString& text, bool warning) {
    appendTestRecord(QStringLiteral("balloon: ") + title + QStringLiteral(": ") + text);
    m_tray->showBalloon(title, text, warning ? BalloonKind::Warning : BalloonKind::Information);
}

void MainWindow::showNotification(const QString& title, const QString& text) {
    appendTestRecord(QStringLiteral("notification: ") + title + QStringLiteral(": ") + text);
    // The callback may run after the window is gone, so it holds a QPointer, which is then null,
    // and its own copies of both texts.
    showDesktopNotification(title, text, [window = QPointer<MainWindow>(this), title, text] {
        if (window)
            window->m_tray->showBalloon(title, text, BalloonKind::Information);
    });
}

void MainWindow::showFromTray(bool fromTray) {
    // Only a window that is on screen is hidden by the click; a minimised one counts as away and
    // is restored.
    if (fromTray && isVisible() && !isMinimized()) {
        hide();
        return;
    }
    // Read before the window is shown, as afterwards both conditions would be false and the call
    // windows would not be brought back.
    const bool away = !isVisible() || isMinimized();
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    if (m_missedCalls) {
        selectTab(LogsTab);
        // Needed besides selectTab: if the Logs tab is already current, selectTab changes nothing
        // and tabChanged does not run to clear the mark.
        setMissedCalls(false);
    }
    if (away) {
        // What came with the calls while the window was away shows now.
        showIncomingCallWindows(m_desktop);
        if (m_desktop.callWindow)
            m_desktop.callWindow->followRestore(true);
    }
    focusCurrentTab();
}

// --- placement ---

void MainWindow::place() {
    SettingsStore& store = settingsStore();
    const QScreen* screen = QGuiApplication::primaryScreen();
    PlacementInput input;
    // A first start lands where the user looks: the screen under the pointer.
    const QScreen* pointed = QGuiApplication::screenAt(QCursor::pos());
    if (!pointed)
        pointed = screen;
    // Without any screen the window's own size at the origin stands in, so placeWindows still gets
    // a usable rectangle.
    input.workArea = pointed ? pointed->availableGeometry() : QRect(QPoint(), size());
    input.frame = frameGeometry().size() - geometry().size();
    // With multiMonitor the bounds span the whole virtual desktop, so a stored place on a second
    // screen lies within them; otherwise only the primary screen counts.
    input.bounds = !screen              ? QRect(QPoint(), size())
                   : store.multiMonitor ? screen->availableVirtualGeometry()
                                        : screen->availableGeometry();
    input.currentSize = size();
    input.mainX = store.mainX;
    input.mainY = store.mainY;
    input.mainW = store.mainW;
    input.mainH = store.mainH;
    input.messagesX = store.messagesX;
    input.messagesY = store.messagesY;
    input.messagesW = store.messagesW;
    input.messagesH = store.messagesH;
    const ShortcutPanelShape& panel = m_desktop.shortcuts.builtShape;
    const QSize growth = shortcutPanelGrowth(panel.enabled, panel.bottom, panel.count);
    input.shortcutPanelWidth = growth.width();
    const Placement placement = placeWindows(input);
    // Until the window manager frames the window its frame is not known: the
    // corner is taken again once it is.
    m_cornerAwaitsFrame = store.mainX == 0 && store.mainY == 0 && input.frame.isNull();
    resize(placement.main.size().expandedTo(minimumSize()));
    move(placement.main.topLeft());
    m_callWindowRect = placement.calls;
    // The new call window position goes into the store only; it reaches the disk with the next
    // save.
    if (placement.callsPositionNew) {
        store.messagesX = placement.callsPosition.x();
        store.messagesY = placement.callsPosition.y();
    }
    // Comes after the resize above, since it freezes whatever size the window has at this point.
    if (store.noResize)
        setFixedSize(size());
    setAlwaysOnTop(store.alwaysOnTop);
    // Set last: until then moveEvent and resizeEvent store nothing, so the program's own placing
    // is not recorded as the user's.
    m_placed = true;
}

void MainWindow::setAlwaysOnTop(bool on) {
    // Read before the flag changes, since the change hides the window. During place() the window
    // is not yet shown and so stays hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show(); // changing a window's flags hides it
}

// --- timers ---

void MainWindow::scheduleSettingsSave() {
    // Starting a running timer begins the wait again, so a burst of changes costs one write: moves
    // at 0, 1 and 2 seconds are saved once, at 7 seconds with the default delay.
    m_saveTimer.start();
}

void MainWindow::saveSettingsNow() {
    // Counts attempts, including those where save() fails.
    ++m_settingsWrites;
    SettingsStore& store = settingsStore();
    if (!store.save()) {
        if (const QString notice = store.takeNotice(); !notice.isEmpty())
            m_desktop.tellWithoutWaiting(QMessageBox::Warning, notice);
    }
}

void MainWindow::setIdleTimerRunning(bool running) {
    if (running)
        m_idleTimer.start();
    else
        m_idleTimer.stop();
}

// An empty function selects the built-in source; the constructor does this, and passing {} later
// returns to it after another source was set.
void MainWindow::setIdleSource(std::function<std::optional<qint64>()> source) {
    if (source) {
        m_idleSource = std::move(source);
        return;
    }
    m_idleSource = [this]() -> std::optional<qint64> {
        // Created at the first look rather than with the window, then kept for the later ones.
        if (!m_idleTime)
            m_idleTime = std::make_unique<IdleTime>();
        return m_idleTime->idleMilliseconds();
    };
}

// --- window events ---

void MainWindow::closeEvent(QCloseEvent* event) {
    // Ignored in every case, so Qt does not close the window by itself and the code below alone
    // decides what happens.
    event->ignore();
    // The title bar's button only hides the window (minimises it where no
    // tray could bring it back: it stays in the dock and Alt+Tab); a close
    // asked for by the program (Exit) ends it through the exit order.
    if (event->spontaneous()) {
        if (TrayIcon::available())
            hide();
        else
            showMinimized();
        return;
    }
    if (m_desktop.onCloseRequested)
        m_desktop.onCloseRequested();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A hidden, minimised or maximised window does not report the place the user chose, so the
    // stored one is kept.
    if (!m_placed || !isVisible() || isMinimized() || isMaximized())
        return;
    if (m_cornerAwaitsFrame && frameGeometry().size() != geometry().size()) {
        // Cleared before move(), which brings another move event; with the flag still set, that
        // one would shift the window again.
        m_cornerAwaitsFrame = false;
        const QSize frame = frameGeometry().size() - geometry().size();
        // The first placing counted on no frame. If the frame adds 2 in width and 30 in height, a
        // window at (1000, 500) goes to (998, 470), making up for what the frame adds to the right
        // and below. The event that follows stores the new corner.
        move(pos() - QPoint(frame.width(), frame.height()));
        return;
    }
    SettingsStore& store = settingsStore();
    // x() and y() give the corner of the frame, while resizeEvent stores the size without it.
    // place() uses move() and resize(), which take them in the same sense.
    store.mainX = x();
    store.mainY = y();
    scheduleSettingsSave();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Stricter than in moveEvent: full screen is left out too, so only the normal size is stored.
    if (!m_placed || !isVisible() || windowState() != Qt::WindowNoState)
        return;
    SettingsStore& store = settingsStore();
    store.mainW = width();
    store.mainH = height();
    scheduleSettingsSave();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The type check also makes the cast below valid. The old state tells a return from minimised
    // apart from other changes: going from normal to maximised calls neither function.
    if (event->type() != QEvent::WindowStateChange || !m_desktop.callWindow)
        return;
    // The call window goes and comes with the main window.
    if (isMinimized())
        m_desktop.callWindow->followMinimize();
    else if (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized)
        m_desktop.callWindow->followRestore(false);
}

} // namespace tallux
