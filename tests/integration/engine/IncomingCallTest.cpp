// SPDX-License-Identifier: GPL-2.0-or-later
#include "CallFixture.h"

#include "sip/CallTimers.h"

using namespace tallux;
using namespace tallux::testing;

namespace {

// Lets sipp callers ring the program and checks which calls are refused, with which SIP status
// line, and what the call log keeps. The table tests change the settings before they start the
// engine, and restart between cases. A refused caller ends by itself, while a ringing one waits
// until the test hangs up or declines, so that must come before finished(). statusLine cuts the
// first answer with the given code out of the caller's messages, without its line end, or gives an
// empty string if there is none.
QString statusLine(const QString& messages, int code) {
    const qsizetype at = messages.indexOf(QStringLiteral("SIP/2.0 %1 ").arg(code));
    return at < 0 ? QString() : messages.mid(at, messages.indexOf(u'\n', at) - at).trimmed();
}

} // namespace

TEST_F(CallTest, SecondCallIsRefusedByTheRules) {
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> setup;
        int ringingFirst; // callers that ring before the refused one
        const char* reason;
    } cases[] = {
        {"same user and domain", [](SettingsStore&) {}, 1, "Call already exists"},
        {"call waiting off", [](SettingsStore& s) { s.callWaiting = false; }, 1,
         "Active calls limit"},
        {"limit of two calls", [](SettingsStore& s) { s.maxConcurrentCalls = 2; }, 2,
         "Active calls limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture has already prepared the first case, so only later ones restart. The address
        // test works because c is a reference into the array, not a copy.
        if (&c != cases)
            restart();
        c.setup(settingsStore());
        ASSERT_TRUE(startEngine());
        std::vector<std::unique_ptr<SippPeer>> ringing;
        for (int i = 0; i < c.ringingFirst; ++i) {
            // The ringing callers take ports from 15080 up and the refused one takes 15090, so
            // they never share one. In the two-call case bob0 and bob1 ring from 15080 and 15081.
            ringing.push_back(std::make_unique<SippPeer>(
                QStringLiteral("caller_invite.xml"), 15080 + i, callerArgs(),
                caller(QStringLiteral("bob%1").arg(
                           std::string_view(c.name) == "same user and domain" ? 0 : i),
                       QStringLiteral("603"))));
            // Waiting for each call to be counted fixes the order: the limit must be reached
            // before the last caller arrives.
            ASSERT_TRUE(processUntil([&] { return callCount() == i + 1; }));
        }
        // Only the first case repeats bob0. The others call as carol, so that the rule against a
        // second call from the same user cannot be what refuses them.
        const QString user = std::string_view(c.name) == "same user and domain"
                                 ? QStringLiteral("bob0")
                                 : QStringLiteral("carol");
        SippPeer refused(QStringLiteral("caller_invite.xml"), 15090, callerArgs(),
                         caller(user, QStringLiteral("486")));
        EXPECT_TRUE(finished(refused)) << refused.output().toStdString();
        // The whole line is compared, so a 486 with another reason fails, as does a missing one,
        // which gives an empty string.
        EXPECT_EQ(statusLine(refused.messages(), 486),
                  QStringLiteral("SIP/2.0 486 ") + QString::fromUtf8(c.reason));
        EXPECT_EQ(callCount(), c.ringingFirst) << "the ringing calls go on";
        // The ringing callers were told to expect 603, and they finish only after this.
        hangupIncoming();
        for (auto& peer : ringing)
            EXPECT_TRUE(finished(*peer)) << peer->output().toStdString();
        // Gives a wrongly added row time to show up before the rows are counted.
        processFor(200);
        EXPECT_EQ(int(logRows().size()), c.ringingFirst) << "a refused call is not logged";
    }
}

TEST_F(CallTest, DenyRulesRefuseWithTheirReason) {
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> setup;
        const char* reason; // nullptr: the call rings
    } cases[] = {
        {"do not disturb", [](SettingsStore& s) { s.DND = true; }, "Do Not Disturb"},
        {"button without DND", [](SettingsStore&) {}, nullptr},
        {"all", [](SettingsStore& s) { s.denyIncoming = QStringLiteral("all"); }, "Denied"},
        {"user differs",
         [](SettingsStore& s) {
             // The user rule is tried from both sides: with the account name "someone" the call is
             // refused, with "alice" it rings.
             s.denyIncoming = QStringLiteral("user");
             s.account.username = QStringLiteral("someone");
         },
         "Denied"},
        {"user matches",
         [](SettingsStore& s) {
             s.denyIncoming = QStringLiteral("user");
             s.account.username = QStringLiteral("alice");
         },
         nullptr},
        {"unknown rule", [](SettingsStore& s) { s.denyIncoming = QStringLiteral("x"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            restart();
        c.setup(settingsStore());
        ASSERT_TRUE(startEngine());
        // The caller expects 486 when a rule refuses it; otherwise the call rings and the 603
        // comes from the hang-up below.
        const QString code = c.reason ? QStringLiteral("486") : QStringLiteral("603");
        SippPeer peer(QStringLiteral("caller_invite.xml"), 15080, callerArgs(),
                      caller(QStringLiteral("bob"), code));
        if (!c.reason) {
            ASSERT_TRUE(processUntil([&] { return !calls.incomingWindows.empty(); }));
            EXPECT_EQ(calls.ringTones, 1);
            hangupIncoming();
        }
        EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
        if (c.reason) {
            EXPECT_EQ(statusLine(peer.messages(), 486),
                      QStringLiteral("SIP/2.0 486 ") + QString::fromUtf8(c.reason));
            processFor(200);
            EXPECT_TRUE(logRows().empty()) << "a refused call is not logged";
            // The list of opened windows is checked, not just the current ones, so a window that
            // opened and closed again would also fail.
            EXPECT_TRUE(calls.incomingOpened.isEmpty());
        }
    }
}

// The DND button is pressed while the engine runs: the stack's threads see
// it (through their copy of the settings) from the next pass of the loop.
TEST_F(CallTest, DoNotDisturbPressedWhileRunningRefusesTheNextCall) {
    ASSERT_TRUE(startEngine());
    // Both rounds use one running engine, without a restart. Switching off after on shows that the
    // setting is followed in both directions.
    for (bool dnd : {true, false}) {
        SCOPED_TRACE(dnd ? "on" : "off");
        settingsStore().DND = dnd;
        processFor(50);
        SippPeer peer(
            QStringLiteral("caller_invite.xml"), 15080, callerArgs(),
            caller(QStringLiteral("bob"), dnd ? QStringLiteral("486") : QStringLiteral("603")));
        if (!dnd) {
            ASSERT_TRUE(processUntil([&] { return !calls.incomingWindows.empty(); }));
            hangupIncoming();
        }
        EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
        if (dnd) {
            EXPECT_EQ(statusLine(peer.messages(), 486),
                      QStringLiteral("SIP/2.0 486 Do Not Disturb"));
        }
        // Lets the end of this call be handled before the setting changes and the next caller
        // takes the same port.
        processFor(200);
    }
}

TEST_F(CallTest, DeclinedCallSentAgainGets487AndIsLoggedDeclined) {
    ASSERT_TRUE(startEngine());
    SippPeer peer(QStringLiteral("caller_resend.xml"), 15080, callerArgs(),
                  caller(QStringLiteral("bob")));
    int callId = -1;
    // The lambda stores the id as well as testing it, so callId is valid once the wait succeeds.
    ASSERT_TRUE(processUntil([&] { return (callId = ringingCallId()) >= 0; }));
    declineIncomingCall(callId);
    EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
    processFor(300);
    const auto rows = logRows();
    // One row in all: the call sent again must not add a second.
    ASSERT_EQ(rows.size(), 1u);
    // A declined call has no type of its own; it is kept as missed and told apart by the info
    // text.
    EXPECT_EQ(rows[0].type, CallType::Missed);
    EXPECT_EQ(rows[0].info, QStringLiteral("Declined"));
    EXPECT_EQ(rows[0].number, QStringLiteral("bob@example.org"));
}

TEST_F(CallTest, CancelCompletedElsewhereIsLoggedAnsweredElsewhere) {
    ASSERT_TRUE(startEngine());
    // Starts from the usual caller values and adds the reason that the cancel scenario fills in.
    auto values = caller(QStringLiteral("bob"));
    values[QStringLiteral("reason")] = QStringLiteral("Call completed elsewhere");
    SippPeer peer(QStringLiteral("caller_cancel.xml"), 15080, callerArgs(), values);
    // Nothing is answered or declined here: the caller ends the call by itself.
    EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
    processFor(300);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, CallType::AnsweredElsewhere);
    EXPECT_EQ(rows[0].info, QStringLiteral("Answered Elsewhere"));
    EXPECT_TRUE(calls.incomingWindows.empty()) << "the ringing window closed";
}
