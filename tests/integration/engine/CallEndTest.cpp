// SPDX-License-Identifier: GPL-2.0-or-later
// How calls end: a dialog the peer lost (481), the status line after a call,
// and what the engine forgets with a call.
#include "CallFixture.h"

#include "sip/Accounts.h"
#include "sip/CallStatusLine.h"
#include "sip/StatusIcons.h"

using namespace tallux;
using namespace tallux::testing;

namespace {

// The port has to equal the one each SippPeer below is given, as the address leads the call
// straight to it.
const QString kCallee = QStringLiteral("200@127.0.0.1:15080");

// Looks at the current call only and returns its id, or -1 when there is none or it is not
// confirmed yet. 0 is a valid id, so callers test for >= 0. The check on callId comes first so
// that pjsua is never asked about -1.
int confirmedCall() {
    const int callId = currentCallId();
    pjsua_call_info info;
    return callId >= 0 && pjsua_call_get_info(callId, &info) == PJ_SUCCESS &&
                   info.state == PJSIP_INV_STATE_CONFIRMED
               ? callId
               : -1;
}

// sipp answers, then answers the hold re-INVITE with 481 (it lost the dialog);
// the program then ends the call with a BYE.
const char* const kReinviteLost = R"(  <recv request="INVITE"/>
  <send>
    <![CDATA[
      SIP/2.0 481 Call/Transaction Does Not Exist
      [last_Via:]
      [last_From:]
      [last_To:]
      [last_Call-ID:]
      [last_CSeq:]
      Content-Length: 0

    ]]>
  </send>
  <recv request="ACK"/>
)";

} // namespace

TEST_F(CallTest, CallEndedBy481IsFinishedLikeAnyOther) {
    // Armed at the answer; it must be cancelled with the call, never fire into
    // a freed record (the sanitizer run catches that).
    settingsStore().autoHangUpTime = 2;
    // The Unix command `true` does nothing and succeeds, so a call-end command is configured
    // without side effects.
    settingsStore().cmdCallEnd = QStringLiteral("true");
    ASSERT_TRUE(startEngine());
    SippPeer callee(QStringLiteral("callee.xml"), 15080, {},
                    {{QStringLiteral("middle"), QString::fromUtf8(kReinviteLost)}});
    ASSERT_TRUE(placeCall(kCallee));
    ASSERT_TRUE(processUntil([] { return confirmedCall() >= 0; }));
    // Sends the hold re-INVITE that the "middle" part of the scenario answers with 481. The call
    // must be confirmed by then, hence the wait above.
    toggleHold();
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
    // Must outlast the 2 s of autoHangUpTime, so that a timer still armed would fire within the
    // test.
    processFor(2500);

    // An assertion rather than an expectation, because at(0) below needs the tab to exist.
    ASSERT_EQ(callTabs().count(), 1);
    EXPECT_EQ(callTabs().at(0).callId, -1) << "the tab no longer holds the dead call";
    EXPECT_TRUE(
        callTabs().at(0).history.last().endsWith(QStringLiteral("Call/Transaction Does Not Exist")))
        << callTabs().at(0).history.join(u'\n').toStdString();
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].info, QStringLiteral("Call/Transaction Does Not Exist"));
    // 0 is accepted because the call may end within its first second.
    EXPECT_GE(rows[0].duration, 0);
    EXPECT_FALSE(callee.messages().contains(QStringLiteral("Call duration exceeded")));
}

TEST_F(CallTest, StatusLineShowsTheCallThenTheAccountAgain) {
    ASSERT_TRUE(startEngine());
    SippPeer callee(QStringLiteral("callee.xml"), 15080, {}, {{QStringLiteral("middle"), {}}});
    ASSERT_TRUE(placeCall(kCallee));
    ASSERT_TRUE(processUntil([] { return confirmedCall() >= 0; }));
    // The prefix matches 0:00 to 0:09, so the check does not depend on the second at which the
    // line is read.
    EXPECT_TRUE(processUntil([&] { return ui.last().text.startsWith(u"Connected 0:0"); }))
        << ui.last().text.toStdString();
    EXPECT_EQ(ui.last().icon, 130);
    hangupAll(false);
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
    processFor(300);
    // Without any account (the local one is not switched on) the line says
    // so; it never stays empty.
    EXPECT_EQ(ui.last().text, QStringLiteral("No account configured"));
    // With the local account switched on it shows the program's name.
    settingsStore().enableLocalAccount = true;
    // The changed setting shows only once the status is set again; the empty text makes the line
    // fall back to its idle wording.
    setStatus({}, kIconNeutral, false);
    EXPECT_EQ(ui.last().text, QStringLiteral("TALLUX"));
}

// Needs no engine, since callStatusLine() works from its arguments alone. Times are in seconds:
// 3725 is 1 h, 2 min and 5 s, shown as 1:02:05. The quality limits are inclusive: 2.0 still falls
// in the same step as 1.9, and 3.0 in the same step as 2.9, while 3.1 gives the plain icon again.
TEST(CallStatusLine, TextsAndIcons) {
    struct Case {
        int count;
        // In order: the call's length, the second at which hold began (-1 when not held), a flag
        // that only changes the icon, and the optional quality. Length 70 with hold from 40 gives
        // 70 - 40 = 30, so "Hold 0:30 / 1:10". With more than one call the text shows just the
        // count.
        ConnectedCall call;
        const char* text;
        int icon;
    } cases[] = {
        {2, {}, "Connected (2)", 130},
        {1, {65, -1, false, std::nullopt}, "Connected 1:05", 130},
        {1, {3725, -1, true, std::nullopt}, "Connected 1:02:05", 162},
        {1, {70, 40, false, std::nullopt}, "Hold 0:30 / 1:10", 143},
        {1, {10, -1, false, 1.9}, "Connected 0:10", 183},
        {1, {10, -1, true, 2.0}, "Connected 0:10", 186},
        {1, {10, -1, false, 2.9}, "Connected 0:10", 185},
        {1, {10, -1, true, 3.0}, "Connected 0:10", 188},
        {1, {10, -1, false, 3.1}, "Connected 0:10", 130},
        {1, {0, -1, false, 1.0}, "Connected 0:00", 130}, // no quality before a second
    };
    for (const Case& c : cases) {
        const StatusLine line = callStatusLine(c.count, c.call);
        EXPECT_EQ(line.text, QString::fromUtf8(c.text));
        EXPECT_EQ(line.icon, c.icon) << c.text;
    }
}

TEST_F(CallTest, StrayRequestsGetAnAnswerAtOnce) {
    ASSERT_TRUE(startEngine());
    SippPeer peer(QStringLiteral("stray_requests.xml"), 15080, {QStringLiteral("127.0.0.1:5060")});
    // The limit is 5 s instead of the default 20 s of finished(), so answers that come late fail
    // the test as well.
    EXPECT_TRUE(finished(peer, 5000))
        << peer.output().toStdString() << peer.messages().toStdString();
}

TEST_F(CallTest, IncomingCallCommandRunsOnlyForCallsThatPassTheRules) {
    const QString ran = folder.filePath(QStringLiteral("ran.txt"));
    const QString script = folder.filePath(QStringLiteral("record.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script appends its first argument, the caller, to ran.txt. arg() replaces only %1 and
    // leaves the shell's $1 alone; the single quotes keep a path with spaces in one piece.
    file.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(ran).toUtf8());
    // Closing writes out the buffered text; the script must be complete before the engine can
    // start it.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The refused case has to come first: restart() does not remove ran.txt, so a file left by the
    // accepted case would make the check for its absence fail.
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "accepted");
        if (!refused)
            restart();
        settingsStore().cmdIncomingCall = script;
        // Do not disturb refuses the call with 486 by itself. Without it the call rings until
        // hangupIncoming() below declines it with 603, and sipp is told which code to expect.
        settingsStore().DND = refused;
        ASSERT_TRUE(startEngine());
        SippPeer peer(
            QStringLiteral("caller_invite.xml"), 15080, callerArgs(),
            caller(QStringLiteral("bob"), refused ? QStringLiteral("486") : QStringLiteral("603")));
        if (!refused) {
            // The window shows that the call has arrived; hanging up earlier would find nothing to
            // decline.
            ASSERT_TRUE(processUntil([&] { return !calls.incomingWindows.empty(); }));
            hangupIncoming();
        }
        EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
        processFor(500); // the program runs on its own
        if (refused)
            EXPECT_FALSE(QFile::exists(ran)) << "a refused caller started the program";
        else
            EXPECT_TRUE(processUntil([&] {
                // The file is opened anew on each poll, as the script may not have written it yet.
                // Comparing the whole content also notices a second run that has already added its
                // line.
                QFile out(ran);
                return out.open(QIODevice::ReadOnly) && out.readAll() == "bob\n";
            }));
    }
}

TEST_F(CallTest, FirstConfiguredAccountTakesACallWhenNoneIsActive) {
    SettingsStore& store = settingsStore();
    AccountRecord line = account({}, local(15080));
    ASSERT_TRUE(store.saveAccount(1, line));
    // Together with the next line this undoes the fixture's default, where calls go through the
    // local account, and leaves the saved account 1 as the only candidate.
    store.accountId = 0;
    store.enableLocalAccount = false;
    ASSERT_TRUE(startEngine());
    SippPeer callee(QStringLiteral("callee.xml"), 15080, {}, {{QStringLiteral("middle"), {}}});
    // The number carries no host, so the address in the INVITE checked below has to come from the
    // account.
    ASSERT_TRUE(placeCall(QStringLiteral("200")));
    // Placing the call also makes the chosen account the active one in the settings.
    EXPECT_EQ(store.accountId, 1);
    EXPECT_TRUE(processUntil([] { return confirmedCall() >= 0; }))
        << ui.errors.join(u'\n').toStdString();
    hangupAll(false);
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
    EXPECT_TRUE(callee.messages().contains(QStringLiteral("INVITE sip:200@127.0.0.1:15080")));
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'\n').toStdString();
}
