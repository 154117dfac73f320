// SPDX-License-Identifier: GPL-2.0-or-later
#include "CallFixture.h"

using namespace tallux;
using namespace tallux::testing;

namespace {

// Predicate for processUntil(), which polls it while events go on. `count` goes in as the capacity
// of `ids` and comes back as the number of ids filled. A call that ends between the two pjsua
// calls fails the info query and is skipped.
bool callConfirmed() {
    pjsua_call_id ids[PJSUA_MAX_CALLS];
    unsigned count = PJSUA_MAX_CALLS;
    pjsua_enum_calls(ids, &count);
    for (unsigned i = 0; i < count; ++i) {
        pjsua_call_info info;
        if (pjsua_call_get_info(ids[i], &info) == PJ_SUCCESS &&
            info.state == PJSIP_INV_STATE_CONFIRMED)
            return true;
    }
    return false;
}

} // namespace

TEST_F(CallTest, AutoAnswerHeadersAnswerAfterTheirDelay) {
    struct Case {
        const char* name;
        const char* header;
        int autoAnswerDelay;
        // Kept 200 ms below the expected delay: 2 s from answer-after gives 1800, and 1 s from
        // autoAnswerDelay gives 800, because X-AUTOANSWER names no delay itself. With 0 only the
        // answer is checked.
        int atLeastMs; // the answer may not come sooner
    } cases[] = {
        {"Call-Info answer-after", "Call-Info: <sip:127.0.0.1>;answer-after=2", 0, 1800},
        {"X-AUTOANSWER true", "X-AUTOANSWER: TRUE", 1, 800},
        {"Call-Info auto answer", "Call-Info: <sip:127.0.0.1>;info=Auto Answer", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp() has already prepared the first case. The address test works because `c` is a
        // reference into `cases`; a copy would never compare equal. restart() also deletes the
        // call log, which the one-row check below relies on.
        if (&c != cases)
            restart();
        settingsStore().autoAnswer = QStringLiteral("header");
        settingsStore().autoAnswerDelay = c.autoAnswerDelay;
        ASSERT_TRUE(startEngine());
        // Runs from before the peer exists, so elapsed() includes the start of sipp; that is why
        // only a lower bound is checked.
        QElapsedTimer clock;
        clock.start();
        SippPeer peer(QStringLiteral("caller_answered.xml"), 15080, callerArgs(),
                      caller(QStringLiteral("100"), {},
                             QStringLiteral("\n      ") + QString::fromUtf8(c.header)));
        ASSERT_TRUE(processUntil(callConfirmed, 8000));
        EXPECT_GE(clock.elapsed(), c.atLeastMs);
        EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
        // Gives the events that follow the end of the call time to reach the log before its rows
        // are read.
        processFor(300);
        const auto rows = logRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].type, CallType::Incoming);
        EXPECT_EQ(rows[0].info, QStringLiteral("Call Ended"));
    }
}

TEST_F(CallTest, AutoAnswerWaitsForTheBeepWhenLocalTonesAreOn) {
    settingsStore().autoAnswer = QStringLiteral("all");
    // SetUp() switches this off, so the test has to switch it on before the engine starts.
    settingsStore().localDTMF = true;
    ASSERT_TRUE(startEngine());
    SippPeer peer(QStringLiteral("caller_answered.xml"), 15080, callerArgs(),
                  caller(QStringLiteral("100")));
    ASSERT_TRUE(processUntil(callConfirmed, 8000));
    // value(0) gives an empty string when nothing was played, so the check fails instead of
    // reading past the list.
    EXPECT_EQ(calls.sounds.value(0), QStringLiteral("play ringing2.wav"));
    EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
}

// Sets the two delays against each other, the shorter one winning: 3 s of forwarding against
// answer-after=1 is answered, 1 s against answer-after=4 is forwarded.
TEST_F(CallTest, ForwardingAnswers302WithContactAndDiversion) {
    struct Case {
        const char* name;
        int forwardingDelay;
        const char* autoAnswerHeader; // empty: no auto-answer
        bool forwarded;
    } cases[] = {
        {"at once", 0, "", true},
        {"auto-answer comes first", 3, "Call-Info: <sip:127.0.0.1>;answer-after=1", false},
        {"forward comes first", 1, "Call-Info: <sip:127.0.0.1>;answer-after=4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            restart();
        SettingsStore& store = settingsStore();
        store.forwarding = QStringLiteral("all");
        store.forwardingNumber = QStringLiteral("300@127.0.0.1");
        store.forwardingDelay = c.forwardingDelay;
        store.autoAnswer = QStringLiteral("header");
        ASSERT_TRUE(startEngine());
        // The line break is added only together with a header, since an empty line would end the
        // SIP headers early.
        const QString header =
            *c.autoAnswerHeader ? QStringLiteral("\n      ") + QString::fromUtf8(c.autoAnswerHeader)
                                : QString();
        // The scenario has to match the expected outcome, because finished() also demands that
        // sipp ran its scenario successfully.
        SippPeer peer(c.forwarded ? QStringLiteral("caller_invite.xml")
                                  : QStringLiteral("caller_answered.xml"),
                      15080, callerArgs(),
                      caller(QStringLiteral("bob"), QStringLiteral("302"), header));
        EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
        const QString messages = peer.messages();
        if (c.forwarded) {
            EXPECT_TRUE(messages.contains(QStringLiteral("SIP/2.0 302 ")));
            EXPECT_TRUE(messages.contains(QStringLiteral("Contact: <sip:300@127.0.0.1>")))
                << messages.toStdString();
            EXPECT_TRUE(messages.contains(QStringLiteral("Diversion: <sip:300@127.0.0.1>")));
        } else {
            EXPECT_FALSE(messages.contains(QStringLiteral("SIP/2.0 302 ")));
        }
    }
}
