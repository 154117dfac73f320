// SPDX-License-Identifier: GPL-2.0-or-later
// The call window over the call tabs, without a running engine: tabs and
// their unread marks follow the tabs' data, Close All and closing the window
// keep what holds a call, the window's place is kept, and it goes and comes
// with the main window.
#include "ui/calls/CallWindow.h"

#include "app/SettingsStore.h"
#include "sip/CallTabs.h"
#include "ui/calls/CallHistoryView.h"
#include "ui/controls/WidgetTranslation.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Desktop.h"

#include "../QtPrinters.h"

#include <QLayout>
#include <QPushButton>

#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <pjsua-lib/pjsua.h>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Joins a real Desktop, MainWindow and CallWindow to the process-wide settings store and call
// tabs. Since those two outlive each test, SetUp() resets both before any window is made. Tests
// change the tabs directly and then call refresh(), as no engine is there to report changes.
class CallWindowTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the call window, the main window, the Desktop both
    // were built on, and last the folder that holds the settings file. Keep this order when adding
    // a member.
    QTemporaryDir folder;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<CallWindow> window;

    void SetUp() override {
        SettingsStore& store = settingsStore();
        // Assigns defaults over the shared store, so values left by an earlier test are gone; the
        // path is set after it because the assignment would wipe it. Settings are then written to
        // the temporary folder.
        store = SettingsStore();
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        callTabs().clear();
        desktop = std::make_unique<Desktop>(store);
        main = std::make_unique<MainWindow>(*desktop);
        // Desktop gets plain pointers to the two windows, while the fixture's unique_ptrs own
        // them.
        desktop->window = main.get();
        // A short delay, so a test can wait for the postponed write without taking long.
        main->setSettingsSaveDelay(50);
        main->place();
        main->show();
        window = std::make_unique<CallWindow>(*desktop);
        desktop->callWindow = window.get();
    }
    // Runs while the windows still exist, because gtest destroys the fixture only after
    // TearDown().
    void TearDown() override { callTabs().clear(); }

    // A tab for `number` holding `callId` (-1: none), with history lines.
    static CallTab& addTab(const QString& number, int callId, const QStringList& lines = {},
                           bool select = false) {
        CallTab tab;
        tab.number = number;
        // The name differs from the number so that tests can tell which one is displayed: "bob"
        // must appear on its tab as "BOB".
        tab.name = number.toUpper();
        tab.callId = callId;
        tab.history = lines;
        return callTabs().add(std::move(tab), select);
    }
    QStringList tabTexts() const {
        QStringList texts;
        for (int i = 0; i < window->tabBar()->count(); ++i)
            texts << window->tabBar()->tabText(i);
        return texts;
    }
    QPushButton* button(const char* name) const {
        // Looks up the object name, not the visible text, so a translated label makes no
        // difference.
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(CallWindowTest, TabsFollowTheCallTabsAndMarkLinesNotSeen) {
    // bob is selected and carol is not, so of the two history lines only bob's counts as seen
    // after the refresh.
    addTab(QStringLiteral("bob"), -1, {QStringLiteral("[1]  Call Ended")}, true);
    addTab(QStringLiteral("carol"), -1, {QStringLiteral("[2]  Canceled")});
    window->refresh();
    EXPECT_EQ(tabTexts(), (QStringList{QStringLiteral("BOB"), QStringLiteral("CAROL")}));
    EXPECT_EQ(window->tabBar()->currentIndex(), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("BOB"));
    EXPECT_EQ(window->history()->document()->toPlainText(), QStringLiteral("[1]  Call Ended"));
    EXPECT_EQ(window->tabIconAt(1), TabIcon::Unread) << "carol's line was never shown";
    EXPECT_EQ(window->tabIconAt(0), TabIcon::None);
    EXPECT_TRUE(button("call")->isVisibleTo(window.get())) << "a tab without a call offers Call";
    EXPECT_FALSE(button("end")->isVisibleTo(window.get()));

    // A person clicks carol's tab: her lines show and the mark goes.
    QTest::mouseClick(window->tabBar(), Qt::LeftButton, {}, window->tabBar()->tabRect(1).center());
    EXPECT_EQ(callTabs().currentIndex(), 1);
    EXPECT_EQ(window->history()->document()->toPlainText(), QStringLiteral("[2]  Canceled"));
    EXPECT_EQ(window->tabIconAt(1), TabIcon::None);

    // A line for bob while carol is shown marks bob's tab.
    CallTabs::addStatusLine(callTabs().at(0), QStringLiteral("Missed Call"));
    // The line went straight into the tab's data; the window learns of it here. The history must
    // go on showing carol's text.
    window->refresh();
    EXPECT_EQ(window->tabIconAt(0), TabIcon::Unread);
    EXPECT_EQ(window->history()->document()->toPlainText(), QStringLiteral("[2]  Canceled"));

    // A name with "&" shows as it is, not as a shortcut mark.
    callTabs().at(0).name = QStringLiteral("Tom & Jerry");
    window->refresh();
    // QTabBar takes a single "&" as the mark of a shortcut key and draws "&&" as one "&", so the
    // stored text has the sign doubled.
    EXPECT_EQ(window->tabBar()->tabText(0), QStringLiteral("Tom && Jerry"));
}

// The tab bar is kept in step tab by tab: tabs that go, come and change.
TEST_F(CallWindowTest, TabBarFollowsTabsThatGoComeAndChange) {
    for (const char* number : {"a", "b", "c"})
        addTab(QString::fromLatin1(number), -1, {QStringLiteral("[1]  x")});
    window->refresh();
    EXPECT_EQ(tabTexts(),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    callTabs().remove(1);
    addTab(QStringLiteral("d"), -1, {}, true);
    callTabs().at(0).name = QStringLiteral("Ann");
    window->refresh();
    EXPECT_EQ(tabTexts(),
              (QStringList{QStringLiteral("Ann"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(window->tabBar()->currentIndex(), 2);
    EXPECT_EQ(window->tabIconAt(1), TabIcon::Unread);
    EXPECT_EQ(window->tabIconAt(2), TabIcon::None);

    callTabs().clear();
    addTab(QStringLiteral("c"), -1);
    window->refresh();
    EXPECT_EQ(tabTexts(), QStringList(QStringLiteral("C")));

    // Refreshes asked for in a burst come as one, once it is over.
    CallTabs::addStatusLine(callTabs().at(0), QStringLiteral("Connected"));
    addTab(QStringLiteral("e"), -1);
    window->scheduleRefresh();
    window->scheduleRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(tabTexts(), QStringList(QStringLiteral("C")));
    QTest::qWait(CallWindow::kRefreshDelayMs + 40);
    EXPECT_EQ(tabTexts(), (QStringList{QStringLiteral("C"), QStringLiteral("E")}));
    EXPECT_EQ(window->history()->document()->toPlainText().count(u'\n'), 0);
}

// Tabs of a hundred earlier calls: the bar scrolls, and a tab brought into
// view shows its title and closes with its own button.
TEST_F(CallWindowTest, ManyTabsScrollAndCloseWithTheirButtons) {
    for (int n = 0; n < 100; ++n)
        addTab(QStringLiteral("caller-%1").arg(n), -1, {QStringLiteral("[1]  Call Ended")});
    window->refresh();
    window->resize(500, 300);
    window->showWindow(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    callTabs().select(99);
    window->refresh();
    QCoreApplication::processEvents();
    CallTabBar* bar = window->tabBar();
    EXPECT_EQ(bar->tabText(99), QStringLiteral("CALLER-99"));
    EXPECT_TRUE(bar->rect().intersects(bar->tabRect(99))) << "the current tab is in view";
    EXPECT_FALSE(bar->rect().intersects(bar->tabRect(0))) << "the first has scrolled away";
    // The buttons are drawn on the bar: a hundred tabs, no hundred widgets.
    EXPECT_LT(bar->findChildren<QWidget*>().size(), 5);
    const QRect close = bar->closeButtonRect(99);
    EXPECT_TRUE(bar->tabRect(99).contains(close)) << "the button sits on its tab";
    EXPECT_EQ(bar->tabAt(close.center()), 99);
    // Pressed and let go elsewhere: nothing closes.
    QTest::mousePress(bar, Qt::LeftButton, {}, close.center());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->tabRect(99).topLeft() + QPoint(2, 2));
    EXPECT_EQ(callTabs().count(), 100);
    QTest::mouseClick(bar, Qt::LeftButton, {}, close.center());
    EXPECT_EQ(callTabs().count(), 99);
    EXPECT_EQ(bar->count(), 99);
    EXPECT_EQ(callTabs().find(QStringLiteral("caller-99")), nullptr);
    // The first tab is current now: the second's button closes the second.
    ASSERT_EQ(bar->currentIndex(), 0);
    const QRect second = bar->closeButtonRect(1);
    ASSERT_TRUE(bar->rect().contains(second.center()));
    QTest::mouseClick(bar, Qt::LeftButton, {}, second.center());
    EXPECT_EQ(callTabs().count(), 98);
    EXPECT_EQ(callTabs().find(QStringLiteral("caller-1")), nullptr);
    EXPECT_NE(callTabs().find(QStringLiteral("caller-0")), nullptr);
    // A long name is cut on its tab, and shown whole as the window's title.
    callTabs().at(0).name = QString(80, u'n');
    callTabs().select(0);
    window->refresh();
    EXPECT_EQ(bar->tabText(0).size(), 32);
    EXPECT_EQ(window->windowTitle(), QString(80, u'n'));
}

TEST_F(CallWindowTest, CloseAllKeepsTabsWithCallsAndMiddleClickClosesATab) {
    // Two tabs without a call alternate with two that hold calls 3 and 5, so closing has to skip
    // over tabs while it removes others.
    addTab(QStringLiteral("a"), -1);
    addTab(QStringLiteral("b"), 3);
    addTab(QStringLiteral("c"), -1);
    addTab(QStringLiteral("d"), 5, {}, true);
    window->refresh();
    QTest::mouseClick(button("closeAll"), Qt::LeftButton);
    EXPECT_EQ(tabTexts(), (QStringList{QStringLiteral("B"), QStringLiteral("D")}));

    // After Close All, index 0 is B, which holds call 3. The middle click removes it all the same,
    // unlike Close All.
    QTest::mouseClick(window->tabBar(), Qt::MiddleButton, {},
                      window->tabBar()->tabRect(0).center());
    EXPECT_EQ(tabTexts(), QStringList(QStringLiteral("D"))) << "a close by hand takes any tab";
    EXPECT_EQ(callTabs().count(), 1);
}

TEST_F(CallWindowTest, ClosingTheWindowKeepsItOpenWhileATabHoldsACall) {
    addTab(QStringLiteral("a"), 4);
    addTab(QStringLiteral("b"), -1, {}, true);
    window->refresh();
    window->showWindow(true);
    ASSERT_TRUE(window->isVisible());

    // The current tab b has no call but a holds call 4, so the first attempt to close only selects
    // a. The close() that follows finds the call on the current tab and takes the other branch,
    // ending the call.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(callTabs().currentIndex(), 0) << "the tab with the call comes forward";
    window->close();
    EXPECT_TRUE(window->isVisible()) << "the current call is ended, the window stays";

    // No engine reports the end of the call, so the test clears the id by hand. With no tab
    // holding a call, the next close() hides the window.
    callTabs().at(0).callId = -1;
    window->refresh();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(callTabs().count(), 2) << "hiding keeps the tabs";
}

TEST_F(CallWindowTest, PlaceIsTheMainWindowsChoiceAndMovesAreKept) {
    const QRect place = main->callWindowRect();
    addTab(QStringLiteral("a"), -1, {}, true);
    window->refresh();
    window->showWindow(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->size(), place.size());

    window->move(place.topLeft() + QPoint(30, 40));
    window->resize(place.size() + QSize(20, 10));
    // Lets the move and resize events arrive before the store is read.
    QTest::qWait(20);
    const SettingsStore& store = settingsStore();
    EXPECT_EQ(QRect(store.messagesX, store.messagesY, store.messagesW, store.messagesH),
              QRect(window->pos(), window->size()));
    // Counted before the delayed save is due. The longer wait then lets it run, and the move and
    // the resize together must cost one write, not two.
    const int writes = main->settingsWrites();
    QTest::qWait(300);
    EXPECT_EQ(main->settingsWrites(), writes + 1);
}

TEST_F(CallWindowTest, GoesAndComesWithTheMainWindow) {
    addTab(QStringLiteral("a"), -1, {}, true);
    window->refresh();
    window->showWindow(true);
    main->showMinimized();
    // The call window reacts to the main window's state change through events, so they need time
    // to be handled.
    QTest::qWait(20);
    EXPECT_FALSE(window->isVisible());
    main->showNormal();
    QTest::qWait(20);
    // Here a tab without a call is enough, since the window was open when the main window was
    // minimized. The tray case below is stricter.
    EXPECT_TRUE(window->isVisible()) << "it has tabs";

    // Hidden to the tray while the window was hidden: the tray's click
    // brings it back only when it holds a call.
    window->hide();
    main->hide();
    main->showFromTray(true);
    EXPECT_FALSE(window->isVisible());
    callTabs().at(0).callId = 2;
    main->hide();
    main->showFromTray(true);
    EXPECT_TRUE(window->isVisible());

    // A call that only rings does not bring it up while the main window is away.
    window->hide();
    main->hide();
    // false is a request that respects a hidden main window; true shows the call window
    // regardless.
    window->showWindow(false);
    EXPECT_FALSE(window->isVisible());
    window->showWindow(true);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(CallWindowTest, ItsButtonsFitTheFirstStartWidthInPortuguese) {
    // Must come before the window below is built, so that its buttons get the translated texts.
    // The fixture's own window was made earlier and is not used for measuring.
    loadInterfaceTranslation(); // the program's own pack: the longest texts it ships
    CallWindow translated(*desktop);
    const auto show = [&](const char* name, bool shown) {
        translated.findChild<QPushButton*>(QString::fromLatin1(name))->setVisible(shown);
    };
    // Every state a call shows its buttons in.
    for (int state = PJSIP_INV_STATE_CALLING; state <= PJSIP_INV_STATE_DISCONNECTED; ++state) {
        // Both directions are tried for each state because callButtons() answers differently for
        // them: at the early state an incoming call also shows Call.
        for (const bool incoming : {false, true}) {
            CallView call;
            call.state = state;
            call.incoming = incoming;
            const CallButtons shown = callButtons(true, call);
            show("call", shown.call);
            show("hold", shown.hold);
            show("transfer", shown.transfer);
            show("conference", shown.conference);
            show("end", shown.end);
            // Changing visibility alters the width the layout needs. Dropping its cached sizes and
            // laying out at once makes the hint below belong to this set of buttons, without
            // waiting for the event loop.
            translated.layout()->invalidate();
            translated.layout()->activate();
            EXPECT_LE(translated.minimumSizeHint().width(), main->callWindowRect().width())
                << state << " " << incoming;
        }
    }
    // The translation applies to the whole process, so it is taken out again for the tests that
    // run after this one.
    freeInterfaceTranslation();
}
