// SPDX-License-Identifier: GPL-2.0-or-later
// The main window as a person meets it: moves saved once, the title bar's
// close only hiding, Exit ending the program, tabs and the missed-calls
// mark, the keyboard, and dark colours arriving while a dialog is open.
#include "ui/main/MainWindow.h"
#include "app/SettingsStore.h"
#include "ui/controls/BaseDialog.h"
#include "ui/controls/Theme.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/main/DialogHost.h"
#include "ui/main/StatusBar.h"
#include "ui/main/TrayIcon.h"
#include "ui/shell/Desktop.h"

#include "../QtPrinters.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Each test runs on a real window with a fresh store and its own folder. The members are destroyed
// in reverse order, so the window goes before the desktop it was built on, and the folder with the
// settings file goes last.
class MainWindowTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<MainWindow> window;
    // Counts the desktop's requests to close the program. Nothing is closed by them, so a test can
    // go on using the window after an exit.
    int exits = 0;

    // The store is reset and pointed at the temporary folder before the desktop is built on it, so
    // no test writes into a person's settings. The window is placed before it is shown, and the
    // test starts only once it is exposed, since focus and key tests need a window on screen.
    void SetUp() override {
        SettingsStore& store = settingsStore();
        // Assigned through the reference, so the program-wide store itself returns to its defaults
        // and keeps nothing from the test before.
        store = SettingsStore();
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        desktop = std::make_unique<Desktop>(store);
        desktop->onCloseRequested = [this] {
            ++exits;
        };
        window = std::make_unique<MainWindow>(*desktop);
        // Short enough to wait for, yet long enough for the check after 20 ms that nothing has
        // been written.
        window->setSettingsSaveDelay(50);
        window->place();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
};

} // namespace

// The moves come without a pause and share one delayed write. The first wait of 20 ms ends inside
// the delay of 50 ms, the second well after it.
TEST_F(MainWindowTest, TenMovesWriteTheSettingsOnce) {
    for (int i = 1; i <= 10; ++i)
        window->move(100 + i, 50 + i);
    QTest::qWait(20);
    EXPECT_EQ(window->settingsWrites(), 0) << "not before the delay";
    QTest::qWait(300);
    EXPECT_EQ(window->settingsWrites(), 1);
    // Compared with where the window really is, not with 110 and 60, because the window system may
    // put it somewhere else than asked.
    EXPECT_EQ(settingsStore().mainX, window->x());
    EXPECT_EQ(settingsStore().mainY, window->y());
}

// With a tray the title bar's close hides the window (the tray brings it
// back); without one it minimises it, so the dock and Alt+Tab still find it.
TEST_F(MainWindowTest, TitleBarCloseHidesOrMinimisesAndExitEnds) {
    const struct {
        const char* desktop;
        QByteArray tray;
        bool visibleAfter;
        bool minimisedAfter;
    } cases[] = {
        {"with a tray", "1", false, false},
        {"without a tray", "0", true, true},
    };
    for (const auto& c : cases) {
        // Set before the window is shown again, so that the close below finds this case's answer
        // about the tray.
        qputenv("TALLUX_TEST_TRAY", c.tray);
        // Brings the window back from what the previous case left, hidden or minimised, so each
        // case starts with it on screen.
        window->showFromTray(false);
        QCloseEvent titleBar;
        // As the window manager sends it (sendEvent would make it the program's own).
        QSpontaneKeyEvent::setSpontaneous(&titleBar);
        qApp->notify(window.get(), &titleBar);
        EXPECT_EQ(window->isVisible(), c.visibleAfter) << c.desktop;
        EXPECT_EQ(window->isMinimized(), c.minimisedAfter) << c.desktop;
        EXPECT_EQ(exits, 0) << c.desktop;
    }
    // The environment belongs to the whole process, and a value left here would reach the tests
    // that run after this one.
    qunsetenv("TALLUX_TEST_TRAY");

    window->showFromTray(false);
    EXPECT_TRUE(window->isVisible());
    window->runCommand(kCommandExit);
    EXPECT_EQ(exits, 1);
    window->close(); // asked for by the program: the exit order too
    EXPECT_EQ(exits, 2);
}

TEST_F(MainWindowTest, TheTraysMenuLeavesAHiddenWindowHidden) {
    window->hide();
    bool menuOpen = false;
    bool hiddenMeanwhile = false;
    // Scheduled before the menu is opened, because onRightClick() returns only when the menu has
    // closed. The check has to run inside the menu's own event loop.
    QTimer::singleShot(100, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        menuOpen = menu != nullptr;
        hiddenMeanwhile = !window->isVisible();
        // Closing the menu lets onRightClick() return. Without it the test would wait for a person
        // to close the menu.
        if (menu)
            menu->close();
    });
    window->trayIcon()->onRightClick();
    EXPECT_TRUE(menuOpen);
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, TheCallLogTabClearsTheMissedCallsMark) {
    window->selectTab(MainWindow::PhoneTab);
    window->setMissedCalls(true);
    EXPECT_TRUE(window->trayIcon()->showsMissedCalls());
    EXPECT_TRUE(window->selectTab(MainWindow::LogsTab));
    EXPECT_FALSE(window->missedCallsUnseen());
    EXPECT_FALSE(window->trayIcon()->showsMissedCalls());
    // The store knows the new tab at once; only writing it to the file waits for the delay.
    EXPECT_EQ(settingsStore().activeTab, int(MainWindow::LogsTab));

    // The tray's click on a hidden window shows the missed calls.
    window->selectTab(MainWindow::ContactsTab);
    window->setMissedCalls(true);
    window->hide();
    // With true the call acts as a click on the tray icon and toggles: a hidden window is shown, a
    // visible one is hidden. With missed calls unseen it also selects the call log, which clears
    // the mark.
    window->showFromTray(true);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->currentTab(), int(MainWindow::LogsTab));
    EXPECT_FALSE(window->missedCallsUnseen());
    window->showFromTray(true);
    EXPECT_FALSE(window->isVisible()) << "a click from the tray hides a window on screen";
}

// From the phone tab, next is the call log and previous is the contacts tab. The focused widget is
// asked for again before each key, as changing tabs moves the focus to another page.
TEST_F(MainWindowTest, KeysSwitchTabsAndRunCommands) {
    window->selectTab(MainWindow::PhoneTab);
    window->focusCurrentTab();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window->currentTab(), int(MainWindow::LogsTab));
    // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift, depending on the platform, so
    // both forms are sent.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->currentTab(), int(MainWindow::PhoneTab));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->currentTab(), int(MainWindow::ContactsTab)) << "wraps around";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    // Ctrl+Q goes to whatever has the focus after Ctrl+P. The fixture only counts the exit, so the
    // dialog is still there for the checks that follow.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_NE(window->dialogs().settings(), nullptr) << "Ctrl+P opens the settings dialog";
    EXPECT_TRUE(window->dialogs().settings()->isVisible());
    window->dialogs().settings()->reject();
    EXPECT_EQ(exits, 1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("menu"));
    // Escape on the menu button gives the focus back to the page of the current tab, here the
    // contacts tab reached by wrapping around.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), window->page(MainWindow::ContactsTab));
}

TEST_F(MainWindowTest, StatusBarShowsTheStatusAndTheUserName) {
    window->showStatus(QStringLiteral("Online"), 154);
    window->setUserNamePane(QStringLiteral("alice"));
    EXPECT_EQ(window->statusBar()->statusText(), QStringLiteral("Online"));
    EXPECT_EQ(window->statusBar()->statusIcon(), 154);
    EXPECT_EQ(window->statusBar()->secondPaneText(), QStringLiteral("alice"));
}

// With false as its first argument the tooltip is the program's name alone. Otherwise the label
// follows, then the display name, or the user name where that is empty; empty parts take no line.
// Tooltips are cut to 127 characters, balloon titles to 63 and balloon texts to 255.
TEST(TrayTexts, TooltipAndBalloonsKeepTheirLimits) {
    EXPECT_EQ(trayTooltip(false, QStringLiteral("Office"), {}, QStringLiteral("Alice")),
              QStringLiteral("TALLUX"));
    EXPECT_EQ(trayTooltip(true, QStringLiteral("Office"), QStringLiteral("alice"),
                          QStringLiteral("Alice")),
              QStringLiteral("TALLUX\nOffice\nAlice"));
    EXPECT_EQ(trayTooltip(true, {}, QStringLiteral("alice"), {}), QStringLiteral("TALLUX\nalice"));
    EXPECT_EQ(trayTooltip(true, QString(200, u'x'), {}, {}).size(), 127);
    EXPECT_EQ(balloonTitle(QString(100, u't')).size(), 63);
    EXPECT_EQ(balloonText(QString(300, u't')).size(), 255);
    // A caller's name as markup stays text where the server would read markup.
    const QString name = QStringLiteral("<a href=\"http://x.example\">Bank</a> & <b>Co</b>");
    // The second argument tells whether the notification server reads markup. Quotes, angle
    // brackets and ampersands are then escaped.
    EXPECT_EQ(balloonText(name, true),
              QStringLiteral("&lt;a href=&quot;http://x.example&quot;&gt;Bank&lt;/a&gt; &amp; "
                             "&lt;b&gt;Co&lt;/b&gt;"));
    EXPECT_EQ(balloonText(name, false), name) << "a server that shows plain text gets it as it is";
}

TEST(Theme, DarkColoursArriveWhileADialogIsOpen) {
    Theme& theme = Theme::instance();
    // The theme is one object for the whole process, so the test sets its starting state itself
    // and switches dark off again at the end.
    theme.setDark(false);
    // The second argument decides whether a dialog follows the theme. Both are shown before the
    // switch, so the new colours have to reach a dialog that is already open.
    BaseDialog wanting(nullptr, true);
    BaseDialog plain(nullptr, false);
    wanting.show();
    plain.show();
    const QColor plainBefore = plain.palette().color(QPalette::Window);
    theme.setDark(true);
    EXPECT_EQ(wanting.palette().color(QPalette::Window), QColor(64, 64, 64));
    EXPECT_EQ(wanting.palette().color(QPalette::Base), QColor(51, 51, 51));
    EXPECT_EQ(wanting.palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(plain.palette().color(QPalette::Window), plainBefore)
        << "dialogs that keep the system's colours are left alone";
    theme.setDark(false);
    EXPECT_NE(wanting.palette().color(QPalette::Window), QColor(64, 64, 64));
}
