// SPDX-License-Identifier: GPL-2.0-or-later
// The call window with calls to pjsua and sipp peers, driven by clicks: hold
// and switching tabs (the peers see the re-INVITEs), merging two calls (each
// peer hears the other), a blind transfer through the transfer dialog, and
// closing the window or its tabs while calls are up.
#include "WindowsFixture.h"

#include "sip/TransferCall.h"

#include "support/PeerMedia.h"

#include <QRegularExpression>

using namespace tallux;
using namespace tallux::testing;

namespace {

// Runs the program against SIP peers on fixed local ports, dials through the shell and then works
// the call window as a person would. Results are checked from three sides: the stack's call
// states, the window's tabs, icons and history, and what the peers logged or recorded. These
// change at different moments, so most steps poll with processUntil before the next click. Peers
// that run in the same test need different ports.
constexpr int kPortA = 15490;
constexpr int kPortB = 15491;
constexpr int kCalleePort = 15492;
constexpr int kCallerPort = 15493;
// The two tones differ so that a recording shows whose sound reached it: A must hear 1400 Hz and B
// 600 Hz.
constexpr double kToneA = 600;
constexpr double kToneB = 1400;

// Gives -1 for a tab that does not exist yet, so a polling condition can ask for a tab before the
// dialled call has made it.
int callOfTab(int index) {
    return index < callTabs().count() ? callTabs().at(index).callId : -1;
}

// Accepts the REFER, then reports the transfer done: a NOTIFY inside the call
// with the final sipfrag "200 OK"; the caller then hangs up.
QMap<QString, QString> transferSucceeds() {
    // The map replaces the "middle" part of the sipp scenario. The REFER travels from the program
    // to the callee and the NOTIFY goes back, so the captured To becomes its From and the captured
    // From its To. The request line takes the URI out of the REFER's Contact. "terminated" in
    // Subscription-State marks this as the last report, and the scenario waits for the program's
    // 200 to it before going on.
    return {{QStringLiteral("middle"), QStringLiteral(R"(  <recv request="REFER">
    <action>
      <ereg regexp=".*" search_in="hdr" header="From:" assign_to="referrer"/>
      <ereg regexp=".*" search_in="hdr" header="To:" assign_to="referee"/>
      <ereg regexp="sip:[^>;]*" search_in="hdr" header="Contact:" assign_to="contact"/>
    </action>
  </recv>
  <send>
    <![CDATA[
      SIP/2.0 202 Accepted
      [last_Via:]
      [last_From:]
      [last_To:]
      [last_Call-ID:]
      [last_CSeq:]
      Content-Length: 0

    ]]>
  </send>
  <pause milliseconds="200"/>
  <send retrans="500">
    <![CDATA[
      NOTIFY [$contact] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
      From:[$referee]
      To:[$referrer]
      [last_Call-ID:]
      CSeq: 1 NOTIFY
      Contact: <sip:200@[local_ip]:[local_port]>
      Event: refer
      Subscription-State: terminated;reason=noresource
      Max-Forwards: 70
      Content-Type: message/sipfrag
      Content-Length: [len]

      SIP/2.0 200 OK
    ]]>
  </send>
  <recv response="200"/>
)")}};
}

// Adds pjsua peers that can be told apart by ear. Their files carry the port in the name, so two
// peers in one test do not overwrite each other: port 15490 plays tone15490.wav and records
// heard15490.wav.
class CallWindowCalls : public WindowsTest {
protected:
    // A peer that answers with its tone and records what it hears.
    PjsuaPeer& startTonePeer(int port, double hz) {
        const QString tone = folder.filePath(QStringLiteral("tone%1.wav").arg(port));
        // The tone file has to exist before the peer starts, as its path is on the peer's command
        // line.
        writeTone(tone, hz);
        peers.push_back(std::make_unique<PjsuaPeer>(
            port, QStringList{QStringLiteral("--play-file=") + tone, QStringLiteral("--auto-play"),
                              QStringLiteral("--rec-file=") + heard(port),
                              QStringLiteral("--auto-rec")}));
        // The list holds pointers, so this reference stays good when a later peer is added.
        return *peers.back();
    }
    QString heard(int port) const {
        return folder.filePath(QStringLiteral("heard%1.wav").arg(port));
    }

    // Dials as a second start of the program would.
    void dial(const QString& target) { shell->handleCommandLine(target); }
};

} // namespace

TEST_F(CallWindowCalls, HoldTabsAndMergeTwoCalls) {
    startProgram();
    PjsuaPeer& peerA = startTonePeer(kPortA, kToneA);
    PjsuaPeer& peerB = startTonePeer(kPortB, kToneB);
    dial(QStringLiteral("sip:") + peerA.uri(QStringLiteral("a")));
    ASSERT_TRUE(processUntil(
        [] { return callIs(callOfTab(0), PJSIP_INV_STATE_CONFIRMED, PJSUA_CALL_MEDIA_ACTIVE); }));
    // Keeps the call's id, since the checks below must follow the call and not the tab that is
    // current.
    const int callA = callOfTab(0);
    dial(QStringLiteral("sip:") + peerB.uri(QStringLiteral("b")));
    // Two things must come true together: B is up with media, and A has been put on hold by the
    // program without a click.
    ASSERT_TRUE(processUntil([&] {
        return callIs(callOfTab(1), PJSIP_INV_STATE_CONFIRMED, PJSUA_CALL_MEDIA_ACTIVE) &&
               callIs(callA, PJSIP_INV_STATE_CONFIRMED, PJSUA_CALL_MEDIA_LOCAL_HOLD);
    })) << "the second call holds the first";
    const int callB = callOfTab(1);
    // The window follows the calls' events, which may trail the stack's state.
    ASSERT_TRUE(processUntil([] { return callTabs().currentIndex() == 1; }))
        << "the new call's tab is current";
    ASSERT_TRUE(processUntil([] { return callWindow()->tabIconAt(0) == TabIcon::Held; }));

    // Hold on B; A's tab resumes A (B stays held); B's tab resumes B and holds A.
    click(callWindow(), "hold");
    ASSERT_TRUE(processUntil(
        [&] { return callIs(callB, PJSIP_INV_STATE_CONFIRMED, PJSUA_CALL_MEDIA_LOCAL_HOLD); }));
    // The button follows the call's state with a delay; the next click waits until the window has
    // caught up.
    ASSERT_TRUE(processUntil([] { return button(callWindow(), "hold")->isChecked(); }));
    clickTab(0);
    ASSERT_TRUE(processUntil(
        [&] { return callIs(callA, PJSIP_INV_STATE_CONFIRMED, PJSUA_CALL_MEDIA_ACTIVE); }));
    // Resuming A must not wake B, which was held by hand.
    EXPECT_TRUE(callIs(callB, PJSIP_INV_STATE_CONFIRMED, PJSUA_CALL_MEDIA_LOCAL_HOLD));
    clickTab(1);
    ASSERT_TRUE(processUntil([&] {
        return callIs(callB, PJSIP_INV_STATE_CONFIRMED, PJSUA_CALL_MEDIA_ACTIVE) &&
               callIs(callA, PJSIP_INV_STATE_CONFIRMED, PJSUA_CALL_MEDIA_LOCAL_HOLD);
    }));

    // Conference > Merge > A.
    click(callWindow(), "conference");
    QMenu* conference = openMenu("conferenceMenu");
    clickItem(conference, translate(QStringLiteral("Merge")));
    // The submenu opens after the click on its entry, so it is looked up again on each poll until
    // it is visible.
    QMenu* merge = nullptr;
    ASSERT_TRUE(processUntil([&] {
        merge = conference->findChild<QMenu*>();
        return merge && merge->isVisible();
    }));
    // The entry is named after the user part that was dialled for peer A.
    clickItem(merge, QStringLiteral("a"));
    ASSERT_TRUE(processUntil([&] {
        return callIs(callA, PJSIP_INV_STATE_CONFIRMED, PJSUA_CALL_MEDIA_ACTIVE) &&
               callIs(callB, PJSIP_INV_STATE_CONFIRMED, PJSUA_CALL_MEDIA_ACTIVE);
    }));
    ASSERT_TRUE(processUntil([] { return callWindow()->tabIconAt(0) == TabIcon::Conference; }));
    // Lets the merged calls run for two seconds, with events still handled, so that both
    // recordings get enough sound to measure.
    processFor(2000);

    click(callWindow(), "end"); // a member's End ends the whole conference
    ASSERT_TRUE(processUntil([] { return callCount() == 0; }));
    // Both peers are ended before their logs and recordings are read, so nothing is still being
    // written.
    ASSERT_TRUE(peerA.quit());
    ASSERT_TRUE(peerB.quit());

    // A's five offers in order: the call itself, the hold when B is dialled, the resume by tab 0,
    // the hold by tab 1 and the resume by the merge.
    EXPECT_EQ(receivedInviteDirections(peerA.log()),
              (QStringList{QStringLiteral("sendrecv"), QStringLiteral("sendonly"),
                           QStringLiteral("sendrecv"), QStringLiteral("sendonly"),
                           QStringLiteral("sendrecv")}));
    // B gets three: the call, the Hold button and the resume by tab 1. Selecting A's tab finds B
    // already held and the merge finds it already active, so neither sends B an offer.
    EXPECT_EQ(receivedInviteDirections(peerB.log()),
              (QStringList{QStringLiteral("sendrecv"), QStringLiteral("sendonly"),
                           QStringLiteral("sendrecv")}));
    const Recording heardA = readWav(heard(kPortA));
    const Recording heardB = readWav(heard(kPortB));
    ASSERT_GT(heardA.rate, 0);
    ASSERT_GT(heardB.rate, 0);
    // Two seconds together: at least one second of each tone at the other side.
    EXPECT_GE(blocksWithTone(toneShares(heardA, kToneB)), 10);
    EXPECT_GE(blocksWithTone(toneShares(heardB, kToneA)), 10);
}

TEST_F(CallWindowCalls, BlindTransferFromTheDialogRefersToTheTrimmedNumber) {
    startProgram();
    SippPeer callee(QStringLiteral("callee.xml"), kCalleePort, {}, acceptsRefer());
    dial(QStringLiteral("sip:200@127.0.0.1:%1").arg(kCalleePort));
    ASSERT_TRUE(processUntil([] { return callIs(callOfTab(0), PJSIP_INV_STATE_CONFIRMED); }));
    ASSERT_TRUE(processUntil([] { return button(callWindow(), "transfer")->isVisible(); }));

    click(callWindow(), "transfer");
    clickItem(openMenu("transferMenu"), translate(QStringLiteral("Blind Transfer")));
    TransferDialog* dialog = nullptr;
    // The assignment inside the condition keeps the dialog for the steps below once it has
    // appeared.
    ASSERT_TRUE(processUntil([&] { return (dialog = transferDialog()) != nullptr; }));
    EXPECT_EQ(dialog->windowTitle(), translate(QStringLiteral("Blind Transfer")));
    // Two blanks on each side of the number: the Refer-To checks below want "sip:" directly
    // followed by 300, with or without angle brackets.
    QTest::keyClicks(dialog->numberBox(), QStringLiteral("  300@127.0.0.1  "));
    click(dialog, "ok");
    ASSERT_TRUE(processUntil(
        [&] { return callee.messages().contains(QStringLiteral("REFER sip:")); }, 8000))
        << callee.messages().toStdString();
    const QString messages = callee.messages();
    EXPECT_TRUE(messages.contains(QStringLiteral("Refer-To: <sip:300@127.0.0.1>")) ||
                messages.contains(QStringLiteral("Refer-To: sip:300@127.0.0.1")))
        << messages.toStdString();
    EXPECT_EQ(transferDialog(), nullptr);
    // The accepted REFER alone does not end this call; the End button does, and the callee's
    // scenario can then finish.
    click(callWindow(), "end");
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
}

TEST_F(CallWindowCalls, ATransferThePeerCompletesEndsTheCallWithItsTexts) {
    startProgram();
    SippPeer callee(QStringLiteral("callee.xml"), kCalleePort, {}, transferSucceeds());
    dial(QStringLiteral("sip:200@127.0.0.1:%1").arg(kCalleePort));
    ASSERT_TRUE(processUntil([] { return callIs(callOfTab(0), PJSIP_INV_STATE_CONFIRMED); }));
    // Calls the transfer function directly, without the dialog, as this test is about what follows
    // the peer's answer.
    ASSERT_TRUE(transferCall(TransferMode::Blind, QStringLiteral("300@127.0.0.1"), callOfTab(0)));
    // The final NOTIFY: the program hangs up (the callee takes the BYE).
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
    // The English text is the lookup key for the translation, so it must match the program's
    // string letter for letter.
    const QString done =
        translate(QStringLiteral("Call transfered successfully, disconnecting call"));
    ASSERT_TRUE(processUntil([&] { return historyText().contains(done); }))
        << historyText().toStdString();
    const QString final = translate(QStringLiteral("Call Transfer")) + QStringLiteral(": OK [") +
                          translate(QStringLiteral("Final")) + u']';
    // Must hold for the order check below to mean anything: a missing text has index -1, which
    // would also count as earlier.
    EXPECT_TRUE(historyText().contains(final)) << historyText().toStdString();
    EXPECT_LT(historyText().indexOf(final), historyText().indexOf(done));
    EXPECT_TRUE(processUntil([] { return callCount() == 0; }));
}

TEST_F(CallWindowCalls, CloseAllKeepsTheCallAndClosingTheWindowEndsIt) {
    startProgram();
    // A declined call leaves a tab without a call.
    SippPeer declined(QStringLiteral("caller_invite.xml"), kCallerPort, toProgram(),
                      caller(QStringLiteral("bob"), QStringLiteral("486")));
    ASSERT_TRUE(processUntil([] { return incomingWindows().size() == 1; }));
    click(incomingWindows().front(), "decline");
    EXPECT_TRUE(finished(declined)) << declined.output().toStdString();
    ASSERT_TRUE(processUntil([] { return callCount() == 0; }));

    // The declined call still occupies tab 0, so the call dialled next is looked for in tab 1.
    SippPeer callee(QStringLiteral("callee.xml"), kCalleePort, {},
                    {{QStringLiteral("middle"), {}}});
    dial(QStringLiteral("sip:200@127.0.0.1:%1").arg(kCalleePort));
    ASSERT_TRUE(processUntil([] { return callIs(callOfTab(1), PJSIP_INV_STATE_CONFIRMED); }));
    ASSERT_TRUE(processUntil([] { return callWindow()->isVisible(); }));
    ASSERT_TRUE(processUntil([] { return tabTexts().size() == 2; }));

    click(callWindow(), "closeAll");
    EXPECT_EQ(tabTexts().size(), 1) << "the tab with the call stays";
    // With the empty tab gone, the call's tab has moved from index 1 to 0.
    EXPECT_TRUE(callIs(callOfTab(0), PJSIP_INV_STATE_CONFIRMED));

    callWindow()->close();
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString(); // it got the BYE
    EXPECT_TRUE(callWindow()->isVisible()) << "the window stays open";
    EXPECT_EQ(tabTexts().size(), 1);
    // The tab outlives its call; a negative id shows that it has let go of it. The second close
    // has to wait for this, because the first one, with a call up, left the window open.
    ASSERT_TRUE(processUntil([] { return callOfTab(0) < 0; }));

    // Nothing holds a call now: closing hides it and brings the main window.
    callWindow()->close();
    EXPECT_FALSE(callWindow()->isVisible());
}

TEST_F(CallWindowCalls, APeersTransferRequestCallsTheNewParty) {
    startProgram();
    // Carol has to be running before Bob's scenario starts, since it is given her address as the
    // target of its REFER.
    PjsuaPeer& carol = startTonePeer(kPortA, kToneA);
    SippPeer bob(QStringLiteral("callee_refers.xml"), kCalleePort, {},
                 {{QStringLiteral("target"), carol.uri(QStringLiteral("300"))}});
    dial(QStringLiteral("sip:200@127.0.0.1:%1").arg(kCalleePort));
    ASSERT_TRUE(processUntil([] { return callIs(callOfTab(0), PJSIP_INV_STATE_CONFIRMED); }));
    // Remembered so that the search below can tell the new call from Bob's.
    const int toBob = callOfTab(0);

    // Bob's REFER: accepted, and Carol called in a tab of her own.
    int toCarol = -1;
    ASSERT_TRUE(processUntil(
        [&] {
            // Searches the stack's calls instead of the tabs, so the result does not depend on
            // when the window adds Carol's tab. The longer limit covers the REFER, the new call
            // and her answer.
            forEachCall([&](const pjsua_call_info& info) {
                if (info.id != toBob && info.state == PJSIP_INV_STATE_CONFIRMED)
                    toCarol = info.id;
            });
            return toCarol >= 0;
        },
        15000))
        << bob.messages().toStdString();
    EXPECT_TRUE(bob.messages().contains(QStringLiteral("SIP/2.0 202")))
        << bob.messages().toStdString();
    EXPECT_TRUE(processUntil([] { return callTabs().count() == 2; }));

    // Bob hears that Carol answered; his call is then ours to end.
    static const QRegularExpression answered(
        QStringLiteral("message/sipfrag[^\\n]*\\s+Content-Length:\\s*\\d+\\s+SIP/2.0 200"));
    ASSERT_TRUE(processUntil([&] { return bob.messages().contains(answered); }))
        << bob.messages().toStdString() << bob.output().toStdString();
    // (Selecting his tab would take him off hold first.)
    pjsua_call_hangup(toBob, 0, nullptr, nullptr);
    EXPECT_TRUE(finished(bob)) << bob.output().toStdString() << bob.messages().toStdString();
    // Carol's call stands on its own: ending Bob's must leave it up.
    EXPECT_TRUE(callIs(toCarol, PJSIP_INV_STATE_CONFIRMED));
}
