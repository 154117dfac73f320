// SPDX-License-Identifier: GPL-2.0-or-later
// Incoming-call windows without an engine: the cascade, the focus they never
// take unless asked, the hint, the caller's words as plain text, their
// saved place, and when they show at all.
#include "ui/calls/IncomingCallWindow.h"

#include "app/SettingsStore.h"
#include "data/ContactsStore.h"
#include "ui/calls/TransferDialog.h"
#include "ui/controls/Theme.h"
#include "ui/dialogs/ContactDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/CallWindows.h"
#include "ui/shell/Desktop.h"

#include "../QtPrinters.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Opens incoming-call windows through CallWindows as the engine's side would, with a real main
// window and a temporary ini file. CallWindows is registered as the call interface in SetUp and
// removed in TearDown.
class IncomingCallWindowTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<MainWindow> main;
    // Declared last and so destroyed first, while the desktop it was built on still exists.
    std::unique_ptr<CallWindows> calls;

    void SetUp() override {
        SettingsStore& store = settingsStore();
        store = SettingsStore();
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        // Off for the start, so that a test sees windows without focus unless it asks for more.
        store.bringToFrontOnIncoming = false;
        desktop = std::make_unique<Desktop>(store);
        main = std::make_unique<MainWindow>(*desktop);
        desktop->window = main.get();
        main->setSettingsSaveDelay(50);
        main->place();
        main->show();
        calls = std::make_unique<CallWindows>(*desktop);
        // Registers a plain pointer, so ownership stays with the fixture.
        setCallUi(calls.get());
    }
    void TearDown() override {
        // The windows go first, then the registration is removed, before the fixture's members are
        // destroyed and the pointer would dangle.
        calls->destroyWindows(true);
        setCallUi(nullptr);
    }
    IncomingCallWindow* windowOf(int callId) const {
        // An unknown or closed call id gives a null pointer.
        return desktop->incomingWindows.value(callId);
    }
};

} // namespace

TEST_F(IncomingCallWindowTest, ThreeCallsCascadeAndNoneTakesTheFocus) {
    // The saved place is where the first window opens. Each further one is moved 22 pixels right
    // and down: 300,200, then 322,222, then 344,244.
    settingsStore().ringinX = 300;
    settingsStore().ringinY = 200;
    for (int callId : {4, 5, 6})
        calls->openIncomingWindow(callId, QStringLiteral("Caller %1").arg(callId),
                                  QStringLiteral("10%1").arg(callId), false);
    ASSERT_EQ(calls->incomingWindowCount(), 3);
    EXPECT_EQ(windowOf(4)->pos(), QPoint(300, 200)) << "the saved place";
    EXPECT_EQ(windowOf(5)->pos(), QPoint(322, 222));
    EXPECT_EQ(windowOf(6)->pos(), QPoint(344, 244));
    for (int callId : {4, 5, 6}) {
        IncomingCallWindow* window = windowOf(callId);
        EXPECT_TRUE(window->isVisible());
        // Two separate guards: the flag keeps the window from taking the focus at all, the
        // attribute keeps showing it from activating it.
        EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    }

    // The middle one closes: the next opens below the last one still open.
    calls->closeIncomingWindow(5);
    calls->openIncomingWindow(7, QStringLiteral("Dee"), {}, false);
    EXPECT_EQ(windowOf(7)->pos(), QPoint(366, 266));
    EXPECT_EQ(desktop->incomingCalls, (QList<int>{4, 6, 7}));
}

// Always on top raises the window but still denies it the focus; bringing to front grants both.
TEST_F(IncomingCallWindowTest, BringToFrontOrAlwaysOnTopKeepItAbove) {
    const struct Case {
        bool bringToFront;
        bool alwaysOnTop;
        bool focusable;
        bool onTop;
    } cases[] = {
        {false, false, false, false},
        {false, true, false, true},
        {true, false, true, true},
    };
    int callId = 10;
    for (const Case& c : cases) {
        settingsStore().bringToFrontOnIncoming = c.bringToFront;
        settingsStore().alwaysOnTop = c.alwaysOnTop;
        // The settings are read as a window opens, so each case needs a new one. The id is raised
        // first, giving calls 11, 12 and 13.
        calls->openIncomingWindow(++callId, QStringLiteral("Bob"), {}, false);
        const IncomingCallWindow* window = windowOf(callId);
        EXPECT_EQ(!(window->windowFlags() & Qt::WindowDoesNotAcceptFocus), c.focusable) << callId;
        EXPECT_EQ(bool(window->windowFlags() & Qt::WindowStaysOnTopHint), c.onTop) << callId;
    }
}

TEST_F(IncomingCallWindowTest, ShownOnlyWithTheMainWindowOnScreenUnlessBroughtToFront) {
    main->hide();
    calls->openIncomingWindow(1, QStringLiteral("Bob"), {}, false);
    // The window exists and is counted although it is not shown, so that it can appear later
    // without being opened again.
    EXPECT_FALSE(windowOf(1)->isVisible()) << "the tray's notification tells instead";
    EXPECT_EQ(calls->incomingWindowCount(), 1);
    main->showFromTray(true);
    EXPECT_TRUE(windowOf(1)->isVisible()) << "the tray's click shows it";

    main->hide();
    // Now the main window's state no longer matters: the call shows while it is still hidden.
    settingsStore().bringToFrontOnIncoming = true;
    calls->openIncomingWindow(2, QStringLiteral("Carol"), {}, false);
    EXPECT_TRUE(windowOf(2)->isVisible());
}

TEST_F(IncomingCallWindowTest, CallerIsPlainTextAndTheHintFollowsTheSetting) {
    // A QLabel left to detect the format would take this name for rich text, and a caller could
    // style the window. Bold therefore has to come from the label's font and not from the tags.
    calls->openIncomingWindow(1, QStringLiteral("<b>Bob</b>"), QStringLiteral("200"), false);
    QLabel* name = windowOf(1)->nameLabel();
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_TRUE(name->font().bold());
    EXPECT_TRUE(windowOf(1)->hintLabel()->isVisible());

    // Read when the second window opens, which then leaves out the hint.
    settingsStore().noIgnoreCall = true;
    calls->openIncomingWindow(2, QStringLiteral("Carol"), {}, false);
    EXPECT_FALSE(windowOf(2)->hintLabel()->isVisible()) << "closing declines: nothing to ignore";
}

TEST_F(IncomingCallWindowTest, EscapeIgnoresTheCallAndAMoveIsKept) {
    calls->openIncomingWindow(1, QStringLiteral("Bob"), {}, false);
    IncomingCallWindow* window = windowOf(1);
    window->move(120, 130);
    // Lets the move event arrive, but stays below the 50 ms save delay, so the count read next
    // does not yet include the write.
    QTest::qWait(20);
    EXPECT_EQ(settingsStore().ringinX, 120);
    EXPECT_EQ(settingsStore().ringinY, 130);
    const int writes = main->settingsWrites();
    QTest::qWait(300);
    // Exactly one write, so the move must not save more than once.
    EXPECT_EQ(main->settingsWrites(), writes + 1);

    // Becomes null when the window is really deleted, which the count of open windows cannot show.
    QPointer<IncomingCallWindow> gone = window;
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(calls->incomingWindowCount(), 0);
    // The deletion is deferred, and such events are not handled by ordinary event processing at
    // this level, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

// The incoming-call windows, the transfer dialog and the contact dialog take
// the dark dialog colours while the desktop is dark, like the other dialogs.
TEST_F(IncomingCallWindowTest, TheCallsWindowsAndTheContactDialogFollowTheDarkDesktop) {
    Theme& theme = Theme::instance();
    // The theme is one shared instance, so the test sets its starting state and goes back to light
    // at the end for the tests after it.
    theme.setDark(false);
    calls->openIncomingWindow(4, QStringLiteral("Ann"), QStringLiteral("104"), false);
    TransferDialog* transfer = openTransferDialog(*desktop, TransferMode::Blind, 4);
    ContactsStore contacts(folder.path() + u'/', settingsStore().iniFilePath);
    ContactDialog contact(contacts, [](const QString&, const QString&) { return true; });
    // All three are open before the theme changes, so they have to follow it while they exist and
    // not just pick up its colours when they are created.
    const std::pair<const char*, QWidget*> windows[] = {
        {"incoming call", windowOf(4)}, {"transfer", transfer}, {"contact", &contact}};
    const QColor darkGrey(64, 64, 64);
    // Without this check a window that is dark from the start would pass as well.
    for (const auto& [what, window] : windows)
        EXPECT_NE(window->palette().color(QPalette::Window), darkGrey) << what;
    theme.setDark(true);
    for (const auto& [what, window] : windows) {
        EXPECT_EQ(window->palette().color(QPalette::Window), darkGrey) << what;
        EXPECT_EQ(window->palette().color(QPalette::WindowText), QColor(Qt::white)) << what;
    }
    theme.setDark(false);
    // Checks the way back too: the dark colours must not stick to an open window.
    EXPECT_NE(windowOf(4)->palette().color(QPalette::Window), darkGrey);
    closeTransferDialog(*desktop);
}
