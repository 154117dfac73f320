// SPDX-License-Identifier: GPL-2.0-or-later
// Incoming calls from sipp as a person meets them: the incoming-call window
// answers (the call window then shows the call) or declines, its close box
// ignores or declines by the setting, and windows of calls ringing together
// cascade without taking the keyboard from where the person types.
#include "WindowsFixture.h"

#include <QLineEdit>
#include <QProcess>

using namespace tallux;
using namespace tallux::testing;

namespace {

// Rings the running program from scripted SIP callers and checks the outcome both in the widgets
// and in the messages the caller logged. A test starts the program first and then creates a
// SippPeer, whose INVITE brings up the incoming window. It acts on that window and waits for the
// effect with processUntil, because SIP traffic and widget changes arrive while events are
// processed. Where settings matter they are stored before startProgram(), and the loops rebuild
// the fixture between their two settings.
constexpr int kCallerPort = 15480;

// What the X server holds for a window manager about the window: whether it
// takes the keyboard focus when asked (WM_HINTS) and the user time at which
// it was mapped (0: not to be activated).
QString focusHints(QWidget* window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()),
                 QStringLiteral("WM_HINTS"), QStringLiteral("_NET_WM_USER_TIME")});
    // Blocks for at most 5 seconds. If xprop is missing or too slow, the text comes back without
    // the hints and the contains() checks on it fail.
    xprop.waitForFinished(5000);
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

bool sawStatus(SippPeer& peer, int code) {
    // The space after the code ends the match at the whole status: for 486 the text sought is
    // "SIP/2.0 486 ". The whole log is searched, so this tells that a status occurred, not when or
    // in what order.
    return peer.messages().contains(QStringLiteral("SIP/2.0 %1 ").arg(code));
}

} // namespace

TEST_F(WindowsTest, AnswerConnectsTheCallAndEndSendsBye) {
    startProgram();
    SippPeer peer(QStringLiteral("caller_hung_up.xml"), kCallerPort, toProgram(),
                  caller(QStringLiteral("bob")));
    // An ASSERT, because front() on an empty list below would be undefined.
    ASSERT_TRUE(processUntil([] { return incomingWindows().size() == 1; }));
    IncomingCallWindow* incoming = incomingWindows().front();
    EXPECT_EQ(incoming->nameLabel()->text(), QStringLiteral("Bob"));
    EXPECT_TRUE(incoming->isVisible());

    click(incoming, "answer");
    // A caller sends ACK only after a final response to its INVITE, so once it is logged the
    // status can be checked without another wait. A refusal is acknowledged too, which is why the
    // 200 is checked separately.
    ASSERT_TRUE(processUntil([&] { return peer.messages().contains(QStringLiteral("ACK sip:")); }))
        << peer.messages().toStdString();
    EXPECT_TRUE(sawStatus(peer, 200));
    ASSERT_TRUE(processUntil([] { return incomingWindows().empty(); })) << "answered: it goes";
    // Both conditions are polled together, as the window may show before the history has its line.
    ASSERT_TRUE(processUntil([] {
        return callWindow()->isVisible() &&
               historyText().contains(translate(QStringLiteral("Connected")));
    })) << historyText().toStdString();
    EXPECT_EQ(tabTexts(), QStringList(QStringLiteral("Bob")));
    EXPECT_EQ(callWindow()->tabIconAt(0), TabIcon::Connected);
    EXPECT_FALSE(button(callWindow(), "call")->isVisible()) << "nothing to answer any more";

    click(callWindow(), "end");
    EXPECT_TRUE(finished(peer)) << peer.output().toStdString(); // it got the BYE and answered
    ASSERT_TRUE(processUntil([] {
        return historyText().contains(translate(QStringLiteral("Call Ended")));
    })) << historyText().toStdString();
    EXPECT_TRUE(button(callWindow(), "call")->isVisible()) << "the tab can call back";
}

TEST_F(WindowsTest, DeclineRefusesBusyAndTheSameInviteAgainGets487) {
    startProgram();
    SippPeer peer(QStringLiteral("caller_resend.xml"), kCallerPort, toProgram(),
                  caller(QStringLiteral("bob")));
    ASSERT_TRUE(processUntil([] { return incomingWindows().size() == 1; }));
    click(incomingWindows().front(), "decline");
    // The scenario's end shows that both exchanges took place; the two status checks after it name
    // the codes that were seen.
    EXPECT_TRUE(finished(peer)) << peer.output().toStdString(); // 486, then 487
    EXPECT_TRUE(sawStatus(peer, 486));
    EXPECT_TRUE(sawStatus(peer, 487));
    EXPECT_TRUE(processUntil([] { return incomingWindows().empty(); }));
    ASSERT_TRUE(processUntil([] {
        return historyText().contains(translate(QStringLiteral("Declined")));
    })) << historyText().toStdString();
}

TEST_F(WindowsTest, TransferForwardsTheRingingCallToTheNumberTyped) {
    startProgram();
    // 302 is SIP's redirect: the ringing call is not answered, and the caller learns the new
    // target from the response's Contact header, which is checked below.
    SippPeer peer(QStringLiteral("caller_invite.xml"), kCallerPort, toProgram(),
                  caller(QStringLiteral("bob"), QStringLiteral("302")));
    ASSERT_TRUE(processUntil([] { return incomingWindows().size() == 1; }));
    click(incomingWindows().front(), "transfer");
    TransferDialog* dialog = nullptr;
    // The assignment inside the condition keeps the dialog that ended the wait, so dialog is not
    // null from here on.
    ASSERT_TRUE(processUntil([&] { return (dialog = transferDialog()) != nullptr; }));
    EXPECT_EQ(dialog->windowTitle(), translate(QStringLiteral("Call Transfer")));
    QTest::keyClicks(dialog->numberBox(), QStringLiteral("300@127.0.0.1"));
    click(dialog, "ok");
    EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
    EXPECT_TRUE(peer.messages().contains(QStringLiteral("Contact: <sip:300@127.0.0.1>")))
        << peer.messages().toStdString();
    EXPECT_TRUE(processUntil([] { return incomingWindows().empty() && !transferDialog(); }));
}

TEST_F(WindowsTest, ClosingTheWindowDeclinesOnlyWithNoIgnoreCall) {
    for (const bool noIgnoreCall : {true, false}) {
        SCOPED_TRACE(noIgnoreCall ? "noIgnoreCall" : "ignore");
        // gtest runs its own TearDown only after the test body, so the second pass has to take
        // down the first pass's program itself before it sets up again with the other setting.
        if (!noIgnoreCall)
            TearDown();
        SetUp();
        settingsStore().noIgnoreCall = noIgnoreCall;
        startProgram();
        // Ignored, the call rings on until the caller's 603 below.
        SippPeer peer(QStringLiteral("caller_invite.xml"), kCallerPort, toProgram(),
                      caller(QStringLiteral("bob"),
                             noIgnoreCall ? QStringLiteral("486") : QStringLiteral("603")));
        ASSERT_TRUE(processUntil([] { return incomingWindows().size() == 1; }));
        // close() sends the widget a close event, the same path the window's close box takes.
        incomingWindows().front()->close();
        ASSERT_TRUE(processUntil([] { return incomingWindows().empty(); }));
        if (noIgnoreCall) {
            EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
            // The call has been refused and the caller is done, so the ringing checks below apply
            // only to the ignored call.
            continue;
        }
        // That nothing is sent cannot be waited for as a condition, so the program simply runs for
        // 1.5 seconds before the caller is checked to be still waiting.
        processFor(1500);
        EXPECT_TRUE(peer.running()) << peer.messages().toStdString();
        EXPECT_FALSE(sawStatus(peer, 486));
        EXPECT_EQ(callCount(), 1) << "the call rings on";
        // The call window still offers it; its End declines it at last.
        callWindow()->showWindow(false);
        // End on the ignored call refuses it with 603, the status given to this pass's caller,
        // whereas closing the window under noIgnoreCall gives 486.
        click(callWindow(), "end");
        EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
    }
}

TEST_F(WindowsTest, CallsRingingTogetherCascadeAndLeaveTheFocusWhereItWas) {
    for (const bool bringToFront : {false, true}) {
        SCOPED_TRACE(bringToFront ? "brought to front" : "left behind");
        if (bringToFront)
            TearDown();
        SetUp();
        settingsStore().bringToFrontOnIncoming = bringToFront;
        startProgram();
        // A person types in another window.
        QLineEdit typing;
        typing.setWindowTitle(QStringLiteral("typing"));
        typing.move(700, 500);
        typing.show();
        typing.activateWindow();
        typing.setFocus();
        // The typing window must really be active before a call comes in, or the focus checks
        // below would fail for a reason that has nothing to do with calls.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&typing));

        // Kept outside the inner loop so that the earlier callers go on ringing while the next
        // ones arrive.
        std::vector<std::unique_ptr<SippPeer>> callers;
        for (const char* user : {"bob", "carol", "dave"}) {
            // The size is read before the new caller is added, so the three callers use ports
            // 15480, 15481 and 15482.
            callers.push_back(std::make_unique<SippPeer>(
                QStringLiteral("caller_invite.xml"), kCallerPort + int(callers.size()), toProgram(),
                caller(QString::fromLatin1(user), QStringLiteral("603"))));
            const size_t count = callers.size();
            // Waiting for each window before the next caller starts fixes the order of the
            // windows, on which the position checks and windows.back() rely.
            ASSERT_TRUE(processUntil([&] { return incomingWindows().size() == count; }));
            processFor(300); // whatever the window system does with it happens now
            if (!bringToFront) {
                EXPECT_EQ(QApplication::focusWidget(), &typing) << user;
                EXPECT_TRUE(typing.isActiveWindow()) << user;
            }
        }
        const auto windows = incomingWindows();
        ASSERT_EQ(windows.size(), 3u);
        // Each window sits 22 pixels right of and below the one before, so the third is 44 pixels
        // away from the first in both directions.
        EXPECT_EQ(windows[1]->pos() - windows[0]->pos(), QPoint(22, 22));
        EXPECT_EQ(windows[2]->pos() - windows[1]->pos(), QPoint(22, 22));
        for (IncomingCallWindow* window : windows) {
            EXPECT_TRUE(window->isVisible());
            const QString hints = focusHints(window);
            if (bringToFront) {
                EXPECT_TRUE(hints.contains(QStringLiteral("input or input focus: True")))
                    << hints.toStdString();
            } else {
                // A window manager gives it no focus, neither now nor when clicked.
                EXPECT_TRUE(hints.contains(QStringLiteral("input or input focus: False")))
                    << hints.toStdString();
                EXPECT_TRUE(hints.contains(QStringLiteral("_NET_WM_USER_TIME(CARDINAL) = 0")))
                    << hints.toStdString();
            }
        }
        if (bringToFront) {
            EXPECT_EQ(QApplication::activeWindow(), windows.back()) << "the newest is in front";
        }

        // Refuses all the ringing calls at once; each caller was told to expect 603.
        hangupIncoming();
        for (auto& peer : callers)
            EXPECT_TRUE(finished(*peer)) << peer->output().toStdString();
        EXPECT_TRUE(processUntil([] { return incomingWindows().empty(); }));
    }
}
