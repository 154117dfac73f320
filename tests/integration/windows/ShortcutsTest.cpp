// SPDX-License-Identifier: GPL-2.0-or-later
// The shortcut buttons in the running program, clicked as a person clicks
// them: DTMF (a toggle alternating), a command and a URL on a call to a pjsua
// peer,
// a call-or-transfer button that calls when idle and refers the call when
// busy, a transfer button without number opening the transfer dialog, a
// conference button inviting a second peer, the panel's place in both
// positions, a busy-lamp button following a presence server's states and
// calling the pickup code while it rings, and one following the call states
// Kamailio serves (dialog event package), picking the call up with Replaces.
#include "WindowsFixture.h"

#include "../../unit/TestHttpServer.h"
#include "support/Kamailio.h"

#include "app/ShortcutLine.h"
#include "sip/Buddies.h"
#include "sip/CallData.h"
#include "ui/dialpad/DialPad.h"
#include "ui/main/MainMenu.h"
#include "ui/main/MainWindow.h"
#include "ui/shortcuts/ShortcutPanel.h"
#include "ui/shortcuts/ShortcutsDialog.h"

#include <QCheckBox>
#include <QFile>

using namespace tallux;
using namespace tallux::testing;

namespace {

// Clicks shortcut buttons in the main window and judges them mostly at the far end: digits a pjsua
// peer received, a request at a local HTTP server, or SIP messages logged by a peer. The tests
// store their shortcuts with useShortcuts() before startProgram(), so that the window is built
// with them. The call tests first bring a call to the confirmed state, since what a button does
// depends on the current call. The lamp tests set up an account, start it after the program and
// then follow the icon and blinking of the panel. Peers and servers have ports of their own
// because several run side by side.
constexpr int kPeerA = 15494;
constexpr int kPeerB = 15495;
constexpr int kCalleePort = 15496;
constexpr int kNotifierPort = 15497;
constexpr int kDialogServerUdp = 15360;
constexpr int kDialogServerTls = 15361;
constexpr int kBobPort = 15362;
constexpr int kCarolPort = 15363;

// Fills only the fields that the tests share; the second label and number of a toggle and the blf
// flag are set by the tests that need them.
Shortcut shortcut(const QString& label, const QString& number, const char* type) {
    Shortcut s;
    s.label = label;
    s.number = number;
    s.type = QString::fromLatin1(type);
    return s;
}

// Adds to the windows fixture the means to store shortcuts and to find and click their buttons.
// The buttons are looked up anew for each use, so a rebuilt panel leaves no stale pointer here.
class ShortcutsTest : public WindowsTest {
protected:
    void useShortcuts(const QList<Shortcut>& list, bool bottom = false) {
        SettingsStore& store = settingsStore();
        store.enableShortcuts = true;
        store.shortcutsBottom = bottom;
        // The list goes to the ini file, while the switches above are set on the store in memory.
        // A failed save ends this function only, and the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(saveShortcuts(list, store.iniFilePath));
    }
    static DialPad* pad() { return mainWindow() ? mainWindow()->findChild<DialPad*>() : nullptr; }
    // Buttons are numbered from 1, but shownIcon() of the panel counts from 0: button 1 goes with
    // shownIcon(0). Needs an existing main window.
    static QPushButton* shortcutButton(int n) {
        return mainWindow()->findChild<QPushButton*>(QStringLiteral("shortcut %1").arg(n));
    }
    static void clickShortcut(int n) {
        QPushButton* target = shortcutButton(n);
        ASSERT_NE(target, nullptr) << n;
        ASSERT_TRUE(target->isVisible()) << n;
        QTest::mouseClick(target, Qt::LeftButton);
    }
};

} // namespace

TEST_F(ShortcutsTest, DigitsAToggleACommandAndAUrlActOnTheCurrentCall) {
    const QString script = folder.filePath(QStringLiteral("batch.sh"));
    const QString out = folder.filePath(QStringLiteral("batch.out"));
    {
        // The inner block closes the file, so the script is completely written before the program
        // runs it.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // arg() replaces only %1, with the output path; %s and $1 are left for the shell. The
        // script writes its first argument without a newline, so the result can be compared
        // exactly.
        file.write(QStringLiteral("printf '%s' \"$1\" > '%1'\n").arg(out).toUtf8());
    }
    Shortcut dayNight = shortcut(QStringLiteral("Day"), QStringLiteral("*1"), "dtmf");
    dayNight.label2 = QStringLiteral("Night");
    dayNight.number2 = QStringLiteral("*2");
    tallux::test::TestHttpServer door;
    door.answer = [](const tallux::test::ReceivedRequest&) {
        return tallux::test::TestHttpServer::response(200, "OK", {}, "opened");
    };
    // The placeholders in the URL stay as they are until the click; with user 200 on the call, the
    // server is expected to see /open?for=200&v=3.22.5.
    useShortcuts({shortcut(QStringLiteral("Digits"), QStringLiteral("12#"), "dtmf"), dayNight,
                  shortcut(QStringLiteral("Log"), QStringLiteral("/bin/sh ") + script, "runBatch"),
                  shortcut(QStringLiteral("Door"),
                           door.url(QStringLiteral("/open?for={user}&v={version}")), "callURL")});
    peers.push_back(std::make_unique<PjsuaPeer>(kPeerA));
    startProgram();
    // The user part, 200, is what the command and the URL must later receive as the remote user.
    shell->handleCommandLine(QStringLiteral("sip:200@127.0.0.1:%1").arg(kPeerA));
    ASSERT_TRUE(processUntil([] { return callIs(currentCallId(), PJSIP_INV_STATE_CONFIRMED); }));
    mainWindow()->raise();

    clickShortcut(1);
    // The first click sends *1 and turns the button to its second label, the next sends *2 and
    // turns it back. After the digits of button 1 the peer must have 12#, *1 and *2 in that order.
    clickShortcut(2);
    EXPECT_EQ(shortcutButton(2)->text(), QStringLiteral("Night"));
    EXPECT_TRUE(shortcutButton(2)->isChecked());
    clickShortcut(2);
    EXPECT_EQ(shortcutButton(2)->text(), QStringLiteral("Day"));
    EXPECT_TRUE(processUntil([&] {
        return peers[0]->receivedDigits() == QStringLiteral("12#*1*2");
    })) << peers[0]->receivedDigits().toStdString();

    // The command and the URL get the current call's remote user.
    clickShortcut(3);
    // The file is opened afresh at every try: it may not exist yet, or may still be empty between
    // the shell's opening it and printf's writing.
    EXPECT_TRUE(processUntil([&] {
        QFile file(out);
        return file.open(QIODevice::ReadOnly) && file.readAll() == "200";
    }));
    clickShortcut(4);
    ASSERT_TRUE(processUntil([&] { return !door.received.isEmpty(); }));
    EXPECT_EQ(door.received[0].target, "/open?for=200&v=3.22.5");
}

TEST_F(ShortcutsTest, CallOrTransferCallsWhenIdleAndRefersTheCallOtherwise) {
    const QString bob = QStringLiteral("200@127.0.0.1:%1").arg(kCalleePort);
    const QString carl = QStringLiteral("300@127.0.0.1");
    // The first and third buttons have the same type. Only the state at the click differs: no call
    // for Bob, a confirmed one for Carl.
    useShortcuts({shortcut(QStringLiteral("Bob"), bob, "callOrBT"),
                  shortcut(QStringLiteral("Transfer"), {}, "transfer"),
                  shortcut(QStringLiteral("Carl"), carl, "callOrBT")});
    SippPeer callee(QStringLiteral("callee.xml"), kCalleePort, {}, acceptsRefer());
    startProgram();

    clickShortcut(1);
    // The call must be confirmed before the next clicks, which are to act on it.
    ASSERT_TRUE(processUntil([] { return callIs(currentCallId(), PJSIP_INV_STATE_CONFIRMED); }))
        << callee.messages().toStdString();
    EXPECT_EQ(callCount(), 1);

    // Without a number: the transfer dialog, blind.
    mainWindow()->raise();
    clickShortcut(2);
    TransferDialog* dialog = nullptr;
    ASSERT_TRUE(processUntil([&] { return (dialog = transferDialog()) != nullptr; }));
    EXPECT_EQ(dialog->windowTitle(), translate(QStringLiteral("Blind Transfer")));
    // Closes the dialog without transferring, so a REFER seen later can only come from the third
    // button.
    dialog->reject();

    mainWindow()->raise();
    clickShortcut(3);
    ASSERT_TRUE(processUntil(
        [&] { return callee.messages().contains(QStringLiteral("REFER sip:")); }, 8000))
        << callee.messages().toStdString();
    const QString messages = callee.messages();
    // Refer-To may hold the address in angle brackets or bare; both forms are valid SIP.
    EXPECT_TRUE(messages.contains(QStringLiteral("Refer-To: <sip:") + carl + u'>') ||
                messages.contains(QStringLiteral("Refer-To: sip:") + carl))
        << messages.toStdString();
    EXPECT_EQ(callCount(), 1) << "a transfer, not a second call";
    // The accepted REFER leaves the original call standing, so it is hung up here to let the
    // callee's scenario end.
    pjsua_call_hangup_all();
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
}

TEST_F(ShortcutsTest, ConferenceInvitesTheNumberIntoTheCall) {
    useShortcuts({shortcut(QStringLiteral("Add Bea"),
                           QStringLiteral("sip:300@127.0.0.1:%1").arg(kPeerB), "conference")},
                 true);
    peers.push_back(std::make_unique<PjsuaPeer>(kPeerA));
    peers.push_back(std::make_unique<PjsuaPeer>(kPeerB));
    startProgram();
    shell->handleCommandLine(QStringLiteral("sip:200@127.0.0.1:%1").arg(kPeerA));
    ASSERT_TRUE(processUntil([] { return callIs(currentCallId(), PJSIP_INV_STATE_CONFIRMED); }));
    // Remembered before the click, because the conference adds a second call and the two are told
    // apart by id.
    const int first = currentCallId();
    mainWindow()->raise();
    clickShortcut(1);
    int second = -1;
    ASSERT_TRUE(processUntil([&] {
        // Stays -1 until a call other than the first is confirmed; a second call that is still
        // ringing does not count.
        forEachCall([&](const pjsua_call_info& info) {
            if (info.id != first && info.state == PJSIP_INV_STATE_CONFIRMED)
                second = info.id;
        });
        return second >= 0;
    }));
    // A confirmed call is not necessarily joined to the other yet, so membership is waited for
    // separately, and for both calls.
    EXPECT_TRUE(processUntil([&] { return isInConference(first) && isInConference(second); }));
    EXPECT_TRUE(peers[1]->console().contains(QStringLiteral("300@127.0.0.1")) ||
                peers[1]->log().contains(QStringLiteral("sip:300@127.0.0.1")));
}

TEST_F(ShortcutsTest, ThePanelGrowsTheWindowAtTheRightOrBelowThePad) {
    QList<Shortcut> seven;
    for (int i = 1; i <= 7; ++i)
        seven << shortcut(QStringLiteral("S%1").arg(i), QString::number(i), "dtmf");
    // Three buttons form one column at the right; seven below the pad fill three rows of two and
    // leave one in a fourth.
    const struct {
        bool bottom;
        int count;
    } cases[] = {{false, 3}, {true, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bottom ? "bottom" : "right");
        useShortcuts(seven.mid(0, c.count), c.bottom);
        startProgram();
        QWidget* window = mainWindow();
        DialPad* page = pad();
        ASSERT_NE(page, nullptr);
        // geometry() is relative to the parent widget, so the comparisons below hold only while
        // these controls and the shortcut buttons lie directly in the same parent.
        const QRect call = page->findChild<QWidget*>(QStringLiteral("call"))->geometry();
        const QRect level =
            page->findChild<QWidget*>(QStringLiteral("Microphone Level"))->geometry();
        std::vector<QRect> rects;
        for (int i = 1; i <= c.count; ++i) {
            ASSERT_NE(shortcutButton(i), nullptr);
            EXPECT_TRUE(shortcutButton(i)->isVisible());
            rects.push_back(shortcutButton(i)->geometry());
        }
        if (!c.bottom) {
            // 180 pixels more, the pad as wide as without the panel.
            EXPECT_GE(window->width(), 243 + 180);
            for (const QRect& r : rects) {
                EXPECT_GT(r.left(), call.right());
                // QRect::right() is the last column inside the rectangle, so width - 7 leaves 6
                // free pixels at the page's right edge.
                EXPECT_EQ(r.right(), page->width() - 7);
            }
            // bottom() is likewise the last row inside, so the second button starts directly under
            // the first, with no gap.
            EXPECT_EQ(rects[1].top(), rects[0].bottom() + 1);
        } else {
            // 110 pixels more: four rows of two below the level sliders.
            EXPECT_GE(window->height(), 530 + 18 + 110);
            for (size_t i = 0; i < rects.size(); ++i) {
                EXPECT_GT(rects[i].top(), level.bottom()) << i;
                // Rows are 25 pixels apart with two buttons each: i = 6, the seventh button, is in
                // row 3 and so 75 pixels below the first.
                EXPECT_EQ(rects[i].top(), rects[0].top() + int(i / 2) * 25) << i;
                // Even indexes belong to the left column and odd ones to the right, whose left
                // edge lies beyond a third of the page.
                EXPECT_EQ(rects[i].left() > page->width() / 3, i % 2 == 1) << i;
            }
        }
        // The next pass starts a new program, so this one is taken down in order: engine, window,
        // then shell. Objects handed to deleteLater() wait for a DeferredDelete event, which is
        // sent by hand here so that they are gone before the shell is.
        shell->stopEngine();
        shell->destroyMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
    }
}

TEST_F(ShortcutsTest, ABusyLampFollowsPresenceBlinksWhileRingingAndPicksUpTheCall) {
    SettingsStore& store = settingsStore();
    store.accountId = 1;
    store.account.username = QStringLiteral("alice");
    store.account.transport = QStringLiteral("udp");
    store.account.domain = QStringLiteral("127.0.0.1:%1").arg(kNotifierPort);
    // Allows the pickup code, which the click on the ringing lamp is to call below.
    store.enableFeatureCodeCP = true;
    Shortcut ann = shortcut(QStringLiteral("Ann"), QStringLiteral("201"), "call");
    ann.blf = true;
    useShortcuts({ann});
    SippPeer notifier(QStringLiteral("presence_notifier.xml"), kNotifierPort, {},
                      {{QStringLiteral("user"), QStringLiteral("201")},
                       {QStringLiteral("gap"), QStringLiteral("1000")}});
    startProgram();
    // The lamp's subscription goes through the account's server, so the account has to be started;
    // tests that call a peer directly do without this.
    shell->startAccounts();
    ShortcutPanel* panel = pad()->shortcutPanel();
    ASSERT_NE(panel, nullptr);

    // The button's icon through the server's states (the blink frame apart).
    QList<int> shown;
    bool blinked = false;
    // Polls the icon until the wanted one appears and notes each change on the way. Repeats are
    // noted once, and icon 0 is left out because it alternates with the ringing icon. Seeing 1, 4,
    // 4, 6, 5, 0 would thus leave 1, 4, 6, 5 in shown.
    const auto follow = [&](int until) {
        return processUntil(
            [&] {
                const int icon = panel->shownIcon(0);
                blinked = blinked || icon == 0;
                if (icon != 0 && (shown.isEmpty() || shown.last() != icon))
                    shown << icon;
                return icon == until;
            },
            15000);
    };
    // Icon 0 is the blink frame, so its appearance means that the lamp has begun to ring, and all
    // states before it have been collected.
    ASSERT_TRUE(follow(0)) << notifier.messages().toStdString();
    EXPECT_TRUE(panel->blinking());
    shown.removeIf([](int icon) { return icon == 7 || icon == 1; }); // before the first state
    EXPECT_EQ(shown, (QList<int>{4, 6, 5})) << "online, busy, on the phone and ringing";

    // While it rings a click calls the pickup code "**" and the number.
    mainWindow()->raise();
    clickShortcut(1);
    EXPECT_TRUE(processUntil(
        [&] { return notifier.messages().contains(QStringLiteral("INVITE sip:**201@127.0.0.1")); },
        8000))
        << notifier.messages().toStdString();
    // Ends the pickup call; the notifier's last state, offline, is then awaited.
    pjsua_call_hangup_all();
    ASSERT_TRUE(follow(2)) << "offline";
    EXPECT_FALSE(panel->blinking());

    // No busy lamp any more: its subscription ends.
    qobject_cast<MainWindow*>(mainWindow())->runCommand(kCommandShortcuts);
    ShortcutsDialog* dialog = nullptr;
    ASSERT_TRUE(processUntil(
        [&] { return (dialog = mainWindow()->findChild<ShortcutsDialog*>()) != nullptr; }));
    QTest::mouseClick(dialog->findChild<QCheckBox*>(QStringLiteral("blf 1")), Qt::LeftButton);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // One SUBSCRIBE opened the subscription and a second one ends it, as SIP has no separate
    // request for that. The leading line break ties the match to the start of a request.
    EXPECT_TRUE(processUntil([&] {
        return notifier.messages().count(QStringLiteral("\nSUBSCRIBE sip:")) == 2;
    })) << notifier.messages().toStdString();
    EXPECT_TRUE(buddyAddresses().isEmpty());
    // The same panel is asked again: saving replaces its buttons, not the panel itself.
    EXPECT_EQ(panel->shownIcon(0), -1) << "the rebuilt button shows no presence";
}

// Carol's lamp by call state: ringing while bob calls her, busy once she
// answers, idle after the hang-up; a click while it rings takes bob's call
// over (INVITE with Replaces to bob, whose phone answers it and cancels
// carol's ringing).
TEST_F(ShortcutsTest, ABusyLampByCallStateRingsGoesBusyAndIdleAndPicksUpTheCall) {
    Kamailio server(QStringLiteral("dialog.cfg"), kDialogServerUdp, kDialogServerTls);
    ASSERT_TRUE(server.started()) << server.report();
    const QString domain = Kamailio::address(kDialogServerUdp);
    auto peerOptions = [&](const char* user) {
        // Both phones register with the same password and differ only in their name, which serves
        // as user and as login.
        const QString name = QString::fromLatin1(user);
        return QStringList{
            QStringLiteral("--registrar=sip:") + domain,
            QStringLiteral("--id=sip:%1@%2").arg(name, domain),
            QStringLiteral("--realm=tallux.test"), QStringLiteral("--username=") + name,
            QStringLiteral("--password=") + QString::fromLatin1(Kamailio::kBobPassword)};
    };
    // Answering with 180 makes carol ring without picking up, so the lamp stays in the ringing
    // state until the test types an answer.
    PjsuaPeer carol(kCarolPort, peerOptions("carol") << QStringLiteral("--auto-answer=180"));
    PjsuaPeer bob(kBobPort, peerOptions("bob"));
    // Both must be registered before any call, or the server would have no contact for carol to
    // send bob's call to.
    for (PjsuaPeer* peer : {&carol, &bob})
        ASSERT_TRUE(processUntil([&] {
            return peer->console().contains(QStringLiteral("registration success"));
        })) << peer->report();

    SettingsStore& store = settingsStore();
    store.accountId = 1;
    store.account = Kamailio::aliceAccount(kDialogServerUdp);
    store.blfMode = QStringLiteral("dialog");
    store.enableFeatureCodeCP = false; // a pickup can only come from the call's identifiers
    Shortcut lamp = shortcut(QStringLiteral("Carol"), QStringLiteral("carol"), "call");
    lamp.blf = true;
    useShortcuts({lamp});
    startProgram();
    shell->startAccounts();
    ShortcutPanel* panel = pad()->shortcutPanel();
    ASSERT_NE(panel, nullptr);
    // While blinking, the icon changes with the frames, so only the blinking is compared then:
    // lampIs(5, true) ignores the 5, lampIs(5, false) requires it.
    const auto lampIs = [&](int icon, bool blinking) {
        return processUntil(
            [&] {
                return panel->blinking() == blinking && (blinking || panel->shownIcon(0) == icon);
            },
            15000);
    };
    // The idle state must have been shown first, so that the next change is known to come from
    // bob's call.
    ASSERT_TRUE(lampIs(4, false)) << "idle: " << panel->shownIcon(0) << server.report();
    EXPECT_TRUE(server.log().contains(QStringLiteral("RX SUBSCRIBE sip:carol@")));

    // Bob calls carol; she answers, then bob hangs up.
    bob.type(QStringLiteral("m"));
    bob.type(QStringLiteral("sip:carol@") + domain);
    ASSERT_TRUE(lampIs(5, true)) << "ringing" << server.report();
    EXPECT_TRUE(shortcutButton(1)->toolTip().contains(QStringLiteral("bob")))
        << "the tooltip names the caller: " << shortcutButton(1)->toolTip().toStdString();
    // "a" answers and pjsua then asks for the status code; 200 takes the call.
    carol.type(QStringLiteral("a"));
    carol.type(QStringLiteral("200"));
    ASSERT_TRUE(lampIs(5, false)) << "busy: " << panel->shownIcon(0);
    // "h" hangs up bob's current call.
    bob.type(QStringLiteral("h"));
    ASSERT_TRUE(lampIs(4, false)) << "idle again: " << panel->shownIcon(0);

    // Bob calls again; a click on the ringing lamp takes the call.
    bob.type(QStringLiteral("m"));
    bob.type(QStringLiteral("sip:carol@") + domain);
    ASSERT_TRUE(lampIs(5, true)) << "ringing";
    mainWindow()->raise();
    clickShortcut(1);
    // Printed by bob's own pjsua when an INVITE with a Replaces header matches his call, so the
    // takeover is confirmed from his side.
    EXPECT_TRUE(processUntil(
        [&] { return bob.console().contains(QStringLiteral("Answering replacement call")); }, 8000))
        << server.report() << bob.report();
    EXPECT_TRUE(processUntil([&] {
        pjsua_call_id ids[4];
        // In and out: the capacity of ids going in, the number of calls coming back. ids[0] is
        // used only once exactly one call is known to exist.
        unsigned count = 4;
        pjsua_call_info info;
        return pjsua_enum_calls(ids, &count) == PJ_SUCCESS && count == 1 &&
               pjsua_call_get_info(ids[0], &info) == PJ_SUCCESS &&
               info.state == PJSIP_INV_STATE_CONFIRMED;
    })) << "the program talks to bob";
    EXPECT_TRUE(processUntil([&] { return !panel->blinking(); })) << "carol no longer rings";
    pjsua_call_hangup_all();
    // The header and the cancellation are looked up in the peers' logs, each after its peer has
    // quit.
    ASSERT_TRUE(bob.quit());
    EXPECT_TRUE(bob.log().contains(QStringLiteral("Replaces: "))) << "the INVITE named the call";
    ASSERT_TRUE(carol.quit());
    EXPECT_TRUE(carol.log().contains(QStringLiteral("CANCEL sip:carol@")))
        << "carol's ringing was cancelled";
}

// A server that names no identifiers of the ringing call: the click calls
// the pickup feature code instead.
TEST_F(ShortcutsTest, ABusyLampByCallStateWithoutTheCallsIdentifiersPicksUpWithTheCode) {
    SettingsStore& store = settingsStore();
    store.accountId = 1;
    store.account.username = QStringLiteral("alice");
    store.account.transport = QStringLiteral("udp");
    store.account.domain = QStringLiteral("127.0.0.1:%1").arg(kNotifierPort);
    // Unlike in the test above, the code is allowed, so the click has a way to pick up without
    // identifiers.
    store.enableFeatureCodeCP = true;
    store.blfMode = QStringLiteral("dialog");
    Shortcut ann = shortcut(QStringLiteral("Ann"), QStringLiteral("201"), "call");
    ann.blf = true;
    useShortcuts({ann});
    SippPeer notifier(QStringLiteral("dialog_notifier_untagged.xml"), kNotifierPort, {},
                      {{QStringLiteral("user"), QStringLiteral("201")}});
    startProgram();
    shell->startAccounts();
    ShortcutPanel* panel = pad()->shortcutPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(processUntil([&] { return panel->blinking(); }, 15000))
        << notifier.messages().toStdString();
    // Shows that the blinking came from the dialog package and not from a presence subscription.
    EXPECT_TRUE(notifier.messages().contains(QStringLiteral("Event: dialog")));
    mainWindow()->raise();
    clickShortcut(1);
    EXPECT_TRUE(processUntil(
        [&] { return notifier.messages().contains(QStringLiteral("INVITE sip:**201@127.0.0.1")); },
        8000))
        << notifier.messages().toStdString();
    // Checked after the INVITE has arrived, so the absence of the header really says something
    // about that request.
    EXPECT_FALSE(notifier.messages().contains(QStringLiteral("Replaces:")));
}
