// SPDX-License-Identifier: GPL-2.0-or-later
#include "CallFixture.h"

#include "sip/Accounts.h"
#include "sip/AnonymousFrom.h"

#include <QRegularExpression>

using namespace tallux;
using namespace tallux::testing;

namespace {

// Places calls to sipp callees and checks the messages they log, the tab's lines, the sounds and
// the call log. The settings are chosen before the engine starts. Callees that should see requests
// during the call get those steps from expectRequest, passed in through middle(), and must receive
// them before the test hangs up. infoDigits then reads the digits and their times back from the
// callee's log. A callee is finished only when its whole scenario has run, so finished() also
// proves that the expected requests arrived.
const QString kCallee = QStringLiteral("200@127.0.0.1:15080");

// False while there is no current call, since a negative id is never passed to pjsua. It takes no
// arguments, so it can be handed to processUntil as it is.
bool confirmed() {
    const int callId = currentCallId();
    pjsua_call_info info;
    return callId >= 0 && pjsua_call_get_info(callId, &info) == PJ_SUCCESS &&
           info.state == PJSIP_INV_STATE_CONFIRMED;
}

// The text replaces the scenario's "middle" value; an empty one adds no steps between answer and
// hang-up.
QMap<QString, QString> middle(const QString& text) {
    return {{QStringLiteral("middle"), text}};
}

// sipp expects an in-dialog request and answers it with `code`.
QString expectRequest(const char* method, int code = 200, const char* reason = "OK") {
    // The bracketed names are sipp keywords that copy the headers of the request just received,
    // which ties the answer to it. With REFER, 202 and "Accepted" the step waits for a REFER and
    // answers "SIP/2.0 202 Accepted".
    return QStringLiteral(R"(  <recv request="%1"/>
  <send>
    <![CDATA[
      SIP/2.0 %2 %3
      [last_Via:]
      [last_From:]
      [last_To:]
      [last_Call-ID:]
      [last_CSeq:]
      Content-Length: 0

    ]]>
  </send>
)")
        .arg(QString::fromLatin1(method))
        .arg(code)
        .arg(QString::fromLatin1(reason));
}

// The times (ms of the day) at which sipp logged each received INFO body's digit.
std::vector<std::pair<QChar, int>> infoDigits(const QString& messages) {
    // Only a received message that begins with INFO matches, so the answers sipp sends are left
    // out. Groups 1 to 4 are hours, minutes, seconds and the first three decimals; further
    // decimals are skipped. Group 5 is the single character after "Signal=".
    static const QRegularExpression entry(
        QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d{3})\\d*\\s+UDP message received[^\\n]*\\n"
                       "\\s*INFO [^$]*?Signal=(.)"));
    std::vector<std::pair<QChar, int>> digits;
    auto it = entry.globalMatch(messages);
    while (it.hasNext()) {
        const auto m = it.next();
        // For example, 01:02:03.456 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 456 = 3723456.
        const int ms =
            ((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) *
                1000 +
            m.captured(4).toInt();
        digits.emplace_back(m.captured(5).at(0), ms);
    }
    return digits;
}

} // namespace

TEST_F(CallTest, RingbackPlaysOn180WithoutMediaAndStopsWithEarlyMedia) {
    ASSERT_TRUE(startEngine());
    SippPeer callee(QStringLiteral("callee_ringing.xml"), 15080);
    ASSERT_TRUE(placeCall(kCallee));
    ASSERT_TRUE(processUntil(confirmed)) << callee.messages().toStdString();
    // Compared before the hang-up, so the list holds only what was played up to the answer: one
    // start and one stop.
    EXPECT_EQ(calls.sounds,
              (QStringList{QStringLiteral("play ringing.wav"), QStringLiteral("stop")}));
    hangupAll(false);
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
    processFor(300);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, CallType::Outgoing);
    EXPECT_EQ(rows[0].number, kCallee);
    EXPECT_EQ(rows[0].info, QStringLiteral("Call Ended"));
}

TEST_F(CallTest, FailedCallsEndWithTheirTexts) {
    struct Case {
        const char* name;
        // With the account, the target is a bare number and the account's domain supplies the host
        // and port; the other targets carry their own.
        bool throughAccount;
        const char* target;
        const char* code; // the callee's refusal, or nullptr for no callee
        const char* reason;
        const char* endText;
    } cases[] = {
        {"unresolvable host", false, "200@no-such-host.invalid", nullptr, "",
         "Cannot get IP address of the called host"},
        {"server failure on the account", true, "200", "503", "Service Unavailable",
         "Server Failure: 503 Service Unavailable"},
        {"not found", false, "200@127.0.0.1:15081", "404", "Not Found",
         "Incorrect dialing or non-existent number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            restart();
        if (c.throughAccount) {
            settingsStore().accountId = 1;
            // The empty registrar means no registration, and the domain leads the call for "200"
            // to the callee on port 15080.
            settingsStore().account = account({}, local(15080));
        }
        ASSERT_TRUE(startEngine());
        if (c.throughAccount)
            startAccounts();
        // A port of its own for each callee: the last one may still hold its port.
        std::unique_ptr<SippPeer> callee;
        // Without a code no callee is started, because the call must fail at the name lookup. The
        // .invalid domain is reserved and never resolves.
        if (c.code)
            callee = std::make_unique<SippPeer>(
                QStringLiteral("callee_refuse.xml"), c.throughAccount ? 15080 : 15081,
                QStringList{},
                QMap<QString, QString>{{QStringLiteral("code"), QString::fromLatin1(c.code)},
                                       {QStringLiteral("reason"), QString::fromLatin1(c.reason)}});
        placeCall(QString::fromLatin1(c.target));
        const QString expected = QString::fromUtf8(c.endText);
        // The limit is 20 s because a failing name lookup can take long.
        ASSERT_TRUE(processUntil(
            [&] {
                // The tab is fetched anew on each pass, as it may not exist yet or have no lines.
                // Only the end of the last line is compared, since a time stands before the text.
                const CallTab* tab = callTabs().current();
                return tab && !tab->history.isEmpty() && tab->history.last().endsWith(expected);
            },
            20000))
            << (callTabs().current() ? callTabs().current()->history.join(u'\n').toStdString()
                                     : std::string("no tab"));
        if (callee) {
            EXPECT_TRUE(finished(*callee)) << callee->output().toStdString();
        }
        processFor(200);
        const auto rows = logRows();
        // The log row is checked only where a callee refused the call; the case without one makes
        // no claim about the log.
        if (c.code) {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].info, expected);
        }
    }
}

TEST_F(CallTest, HiddenCallerIdSendsPrivacyAndTheAnonymousFrom) {
    for (const char* mode : {"soft", "hard"}) {
        SCOPED_TRACE(mode);
        // The second mode needs a fresh engine, as the setting is made before the start.
        if (std::string_view(mode) == "hard")
            restart();
        settingsStore().localAccount.hideCID = QString::fromLatin1(mode);
        ASSERT_TRUE(startEngine());
        SippPeer callee(QStringLiteral("callee.xml"), 15080, {}, middle({}));
        ASSERT_TRUE(placeCall(kCallee));
        ASSERT_TRUE(processUntil(confirmed));
        hangupAll(false);
        EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
        const QString messages = callee.messages();
        // Both modes must ask for privacy; they differ in the From header, which only "hard"
        // replaces.
        EXPECT_TRUE(messages.contains(QStringLiteral("Privacy: id")));
        EXPECT_FALSE(messages.contains(QStringLiteral("X-Tallux")));
        // Counts over the whole log, where answers repeat the From header of their request. That
        // is why the check for "hard" sets a minimum of 3 and not an exact number.
        const int anonymousFroms = int(messages.count(
            QStringLiteral("From: \"Anonymous\" <sip:anonymous@anonymous.invalid>")));
        if (std::string_view(mode) == "hard") {
            EXPECT_GE(anonymousFroms, 3) << "INVITE, ACK and BYE: " << messages.toStdString();
            // The loop has to run after the hang-up before the dialog is dropped from the count.
            processFor(200);
            EXPECT_EQ(anonymousDialogCount(), 0) << "the ended call is forgotten";
        } else {
            EXPECT_EQ(anonymousFroms, 0);
        }
    }
}

TEST_F(CallTest, QueuedDigitsAreSentAsInfoInTheirGroups) {
    settingsStore().DTMFMethod = 3;
    ASSERT_TRUE(startEngine());
    // One step for each digit, since each digit travels in an INFO of its own.
    SippPeer callee(QStringLiteral("callee.xml"), 15080, {},
                    middle(expectRequest("INFO") + expectRequest("INFO") + expectRequest("INFO")));
    // The commas divide the text into the groups "45", an empty one and "6", which are sent after
    // the call is answered.
    ASSERT_TRUE(placeCall(kCallee + QStringLiteral(",45,,6")));
    ASSERT_TRUE(processUntil(
        [&] { return callee.messages().count(QStringLiteral("Signal=")) >= 3; }, 8000));
    hangupAll(false);
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
    const QString messages = callee.messages();
    EXPECT_TRUE(messages.contains(QStringLiteral("INVITE sip:200@127.0.0.1:15080")))
        << "the digits are not dialled";
    // The line break inside the logged body may be CR LF or LF alone, so both forms are accepted.
    EXPECT_TRUE(messages.contains(QStringLiteral("Signal=4\r\nDuration=160")) ||
                messages.contains(QStringLiteral("Signal=4\nDuration=160")));
    const auto digits = infoDigits(messages);
    ASSERT_EQ(digits.size(), 3u) << messages.toStdString();
    EXPECT_EQ(digits[0].first, u'4');
    EXPECT_EQ(digits[1].first, u'5');
    EXPECT_EQ(digits[2].first, u'6');
    // "45" together; then the empty group's pause and the 1 s wait before "6".
    EXPECT_LT(digits[1].second - digits[0].second, 500);
    // The two pauses of 1 s add up: if "5" arrives at 10000 ms, "6" may not come before 12000 ms.
    EXPECT_GE(digits[2].second - digits[1].second, 2000);
}

TEST_F(CallTest, DurationLimitEndsTheCallWithAWarning) {
    settingsStore().autoHangUpTime = 1;
    ASSERT_TRUE(startEngine());
    SippPeer callee(QStringLiteral("callee.xml"), 15080, {}, middle({}));
    ASSERT_TRUE(placeCall(kCallee));
    // Nothing here hangs up, so the callee can finish only if the engine ends the call when the
    // limit of 1 is reached.
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
    EXPECT_TRUE(callee.messages().contains(
        QStringLiteral("Warning: 399 localhost \"Call duration exceeded\"")))
        << callee.messages().toStdString();
}

TEST_F(CallTest, BlindTransferSendsReferOrTheFeatureCode) {
    for (bool featureCode : {false, true}) {
        SCOPED_TRACE(featureCode ? "feature code" : "REFER");
        if (featureCode)
            restart();
        SettingsStore& store = settingsStore();
        store.enableFeatureCodeBT = featureCode;
        store.featureCodeBT = QStringLiteral("##");
        store.DTMFMethod = 3;
        ASSERT_TRUE(startEngine());
        QString expected;
        // Five INFO requests are expected because the code "##" and the number "300" make 2 + 3
        // digits.
        if (featureCode)
            for (int i = 0; i < 5; ++i)
                expected += expectRequest("INFO");
        else
            expected = expectRequest("REFER", 202, "Accepted");
        SippPeer callee(QStringLiteral("callee.xml"), 15080, {}, middle(expected));
        ASSERT_TRUE(placeCall(kCallee));
        ASSERT_TRUE(processUntil(confirmed));
        processFor(300); // the media comes up
        // The feature code is followed by plain digits, while a REFER names a full address with
        // its host.
        const QString transferTo =
            featureCode ? QStringLiteral("300") : QStringLiteral("300@127.0.0.1");
        EXPECT_TRUE(transferCall(TransferMode::Blind, transferTo, currentCallId()));
        // Hanging up too early would cut off the transfer, so this waits for all five digits or
        // for the REFER.
        ASSERT_TRUE(processUntil(
            [&] {
                const QString m = callee.messages();
                return featureCode ? m.count(QStringLiteral("Signal=")) >= 5
                                   : m.contains(QStringLiteral("REFER sip:"));
            },
            8000))
            << callee.messages().toStdString();
        hangupAll(false);
        EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
        const QString messages = callee.messages();
        if (featureCode) {
            const auto digits = infoDigits(messages);
            QString sent;
            for (const auto& d : digits)
                sent += d.first;
            // The joined digits prove the order as well: the feature code first, then the number.
            EXPECT_EQ(sent, QStringLiteral("##300"));
            EXPECT_FALSE(messages.contains(QStringLiteral("REFER sip:")));
        } else {
            // The address may stand with or without angle brackets, so either form passes.
            EXPECT_TRUE(messages.contains(QStringLiteral("Refer-To: <sip:300@127.0.0.1>")) ||
                        messages.contains(QStringLiteral("Refer-To: sip:300@127.0.0.1")))
                << messages.toStdString();
        }
    }
}
