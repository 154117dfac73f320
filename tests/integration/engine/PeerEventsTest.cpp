// SPDX-License-Identifier: GPL-2.0-or-later
// SIP events besides call states against sipp: DTMF by INFO answered and
// shown, an UPDATE's new identity kept, a REFER to a party already on a call
// with us refused, the voicemail box's message summaries setting and
// clearing the mark, a redirection followed, a flood of digits survived,
// requests beyond a call's limit refused.
#include "CallFixture.h"
#include "support/DtmfEventsPcap.h"

#include "app/Translate.h"
#include "sip/Accounts.h"
#include "sip/CallData.h"
#include "sip/CallOperations.h"
#include "sip/CallRequestLimit.h"
#include "sip/CallTabs.h"

using namespace tallux;
using namespace tallux::testing;

// The peer calls us and is answered automatically. What its requests left behind is judged in two
// places: the identity in the call's data, and the lines in the tabs' histories.
TEST_F(CallTest, RequestsInsideACallAreAnsweredAndShown) {
    settingsStore().autoAnswer = QStringLiteral("all");
    ASSERT_TRUE(startEngine());
    SippPeer peer(QStringLiteral("caller_events.xml"), 15080, callerArgs(),
                  caller(QStringLiteral("bob")));
    // The UPDATE's identity reaches the call before the REFER and the BYE.
    QString identity;
    // The identity is copied out while the call lives, as it is read from the call's own data. A
    // run that finds no call yet simply reports false and is tried again.
    ASSERT_TRUE(processUntil([&] {
        pjsua_call_id ids[4];
        // On entry the room in ids, on return the number of calls found; it must therefore be set
        // anew for each query.
        unsigned count = 4;
        if (pjsua_enum_calls(ids, &count) != PJ_SUCCESS || count == 0)
            return false;
        if (CallData* data = callDataOf(ids[0])) {
            // The lock is held just for the copy; the search in the text works on our own string.
            CallDataLock guard(data->lock);
            identity = data->assertedIdentity;
        }
        return identity.contains(QStringLiteral("carol@example.org"));
    })) << peer.messages().toStdString();
    EXPECT_TRUE(finished(peer)) << peer.output().toStdString(); // 200, 400, 200, 603
    processFor(300);
    QStringList history;
    // Gathers the lines of all tabs, so the test need not know which tab the call was given.
    for (int i = 0; i < callTabs().count(); ++i)
        history += callTabs().at(i).history;
    // Together with the next check this means exactly one DTMF line, and that it is for the digit
    // 5.
    EXPECT_TRUE(history.filter(QStringLiteral("DTMF received: 5")).size() == 1)
        << history.join(u'\n').toStdString();
    EXPECT_EQ(history.filter(QStringLiteral("DTMF received")).size(), 1) << "the 400 shows nothing";
    // Translated here as well, so the comparison holds whatever language the texts come in.
    EXPECT_EQ(history
                  .filter(translate(QStringLiteral("Call Transfer")) +
                          QStringLiteral(": bob@example.org"))
                  .size(),
              1)
        << history.join(u'\n').toStdString();
}

// Digits come faster than their tones play: those beyond the tone queue's
// room are dropped, every INFO is still answered, and the call goes on.
TEST_F(CallTest, AFloodOfDigitsIsAnsweredAndTheCallGoesOn) {
    SettingsStore& store = settingsStore();
    store.autoAnswer = QStringLiteral("all");
    store.enableLog = true;
    const QString pcap = folder.filePath(QStringLiteral("events.pcap"));
    ASSERT_TRUE(writeDtmfEventsPcap(pcap, 200, 5)); // 200 events within a second
    ASSERT_TRUE(startEngine());
    SippPeer peer(
        QStringLiteral("caller_dtmf_flood.xml"), 15080, callerArgs(),
        {{QStringLiteral("pcap"), pcap}, {QStringLiteral("infos"), QStringLiteral("200")}});
    // 200 INFOs answered 200, then the BYE of a call still up answered 200.
    EXPECT_TRUE(finished(peer, 30000)) << peer.output().toStdString();
    EXPECT_FALSE(peer.messages().contains(QStringLiteral("SIP/2.0 503")));
    QStringList history;
    for (int i = 0; i < callTabs().count(); ++i)
        history += callTabs().at(i).history;
    for (const char* digit : {"0", "3", "9"})
        EXPECT_FALSE(
            history.filter(QStringLiteral("DTMF received: ") + QLatin1String(digit)).isEmpty())
            << "the telephone events reached the call: " << digit;
    stopEngine();
    QFile stackLog(store.logFilePath);
    ASSERT_TRUE(stackLog.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stackLog.readAll().contains("DTMF tone queue full"));
}

// The stack keeps each answered request 32 s: a peer sending requests faster
// than that would hold memory without end. Past the call's limit of requests
// under way they are refused without a transaction; the BYE still ends it.
TEST_F(CallTest, RequestsBeyondTheCallsLimitAreRefusedAndByeStillEndsIt) {
    settingsStore().autoAnswer = QStringLiteral("all");
    settingsStore().enableLog = true;
    const QString pcap = folder.filePath(QStringLiteral("events.pcap"));
    ASSERT_TRUE(writeDtmfEventsPcap(pcap, 1, 20));
    ASSERT_TRUE(startEngine());
    const int infos = 400;
    SippPeer peer(
        QStringLiteral("caller_dtmf_flood.xml"), 15080, callerArgs(),
        {{QStringLiteral("pcap"), pcap}, {QStringLiteral("infos"), QString::number(infos)}});
    EXPECT_TRUE(finished(peer, 30000)) << peer.output().toStdString();
    const QString messages = peer.messages();
    const qsizetype refused = messages.count(QStringLiteral("SIP/2.0 503 Service Unavailable"));
    // The INVITE's and the BYE's 200s besides those of the INFOs.
    const qsizetype answered = messages.count(QStringLiteral("SIP/2.0 200 OK")) - 2;
    EXPECT_EQ(answered + refused, infos);
    EXPECT_GE(answered, kMaxCallTransactions - 4);
    EXPECT_LE(answered, kMaxCallTransactions);
    EXPECT_TRUE(messages.contains(QStringLiteral("Retry-After: 1")));
    stopEngine();
    QFile stackLog(settingsStore().logFilePath);
    ASSERT_TRUE(stackLog.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stackLog.readAll().contains("Requests inside a call refused"));
}

TEST_F(CallTest, MessageSummariesSetAndClearTheMark) {
    ASSERT_TRUE(startEngine());
    SippPeer voicemail(QStringLiteral("mwi_notify.xml"), 15080, callerArgs(),
                       {{QStringLiteral("pause"), QStringLiteral("500")}});
    ASSERT_TRUE(processUntil([&] {
        return calls.windows.contains(QStringLiteral("messages waiting 1 2/0"));
    })) << calls.windows.join(u',').toStdString();
    EXPECT_TRUE(finished(voicemail)) << voicemail.output().toStdString();
    ASSERT_TRUE(processUntil(
        [&] { return calls.windows.contains(QStringLiteral("messages waiting 0 0/0")); }));
    EXPECT_LT(calls.windows.indexOf(QStringLiteral("messages waiting 1 2/0")),
              calls.windows.indexOf(QStringLiteral("messages waiting 0 0/0")));
}

// The mark was the old account's: switching, saving, reloading or deleting the
// account clears it, before the voicemail box says anything new.
TEST_F(CallTest, AccountChangesClearTheMark) {
    ASSERT_TRUE(startEngine());
    SippPeer voicemail(QStringLiteral("mwi_notify.xml"), 15080, callerArgs(),
                       {{QStringLiteral("pause"), QStringLiteral("4000")}});
    ASSERT_TRUE(processUntil([&] {
        return calls.windows.contains(QStringLiteral("messages waiting 1 2/0"));
    })) << calls.windows.join(u',').toStdString();
    AccountRecord record;
    record.username = QStringLiteral("bob");
    record.domain = QStringLiteral("127.0.0.1:15099");
    record.transport = QStringLiteral("udp");
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a new account saved",
         [&] {
             saveSipAccount(0, record);
         }},
        {"the account saved",
         [&] {
             saveSipAccount(1, record);
         }},
        {"a switch",
         [] {
             switchAccount(1);
         }},
        {"a reload",
         [] {
             reloadActiveAccount();
         }},
        {"the active account turned off",
         [] {
             toggleAccount(1);
         }},
        {"the active account deleted",
         [&] {
             saveSipAccount(1, record);
             deleteSipAccount(1);
         }},
    };
    for (const auto& c : changes) {
        calls.windows.clear();
        c.change();
        EXPECT_TRUE(calls.windows.contains(QStringLiteral("messages waiting 0")))
            << c.what << ": " << calls.windows.join(u',').toStdString();
    }
    EXPECT_TRUE(finished(voicemail)) << voicemail.output().toStdString();
}

TEST_F(CallTest, ARedirectionIsFollowedToItsNewAddress) {
    ASSERT_TRUE(startEngine());
    SippPeer moved(QStringLiteral("callee_redirect.xml"), 15080, {},
                   {{QStringLiteral("target"), QStringLiteral("sip:300@127.0.0.1:15081")}});
    // Has to be up before the call is placed, because the program goes on to the new address by
    // itself. It needs its own port, as both callees run at once.
    SippPeer there(QStringLiteral("callee.xml"), 15081, {}, {{QStringLiteral("middle"), {}}});
    ASSERT_TRUE(placeCall(QStringLiteral("200@127.0.0.1:15080")));
    EXPECT_TRUE(finished(moved)) << moved.output().toStdString();
    // The ACK shows that the second callee's answer arrived, so the hangup below ends an
    // established call.
    ASSERT_TRUE(processUntil([&] { return there.messages().contains(QStringLiteral("ACK sip:")); }))
        << there.messages().toStdString();
    // The request line must name the new target, 300, and no longer the dialled 200.
    EXPECT_TRUE(there.messages().contains(QStringLiteral("INVITE sip:300@127.0.0.1:15081")))
        << there.messages().toStdString();
    hangupAllCalls();
    EXPECT_TRUE(finished(there)) << there.output().toStdString();
}
