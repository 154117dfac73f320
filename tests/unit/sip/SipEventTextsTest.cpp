// SPDX-License-Identifier: GPL-2.0-or-later
// What the peers' event texts say: message summaries, DTMF relay bodies,
// CANCEL reasons, and transfer targets as a tab shows them.
#include "sip/SipEventTexts.h"

#include "../QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;

// Feeds texts as a peer could send them to the parsing functions, and values to the functions that
// word them for display. Most tests walk a table and print the input on failure. Where a function
// returns an optional, nullopt means that nothing usable was found, which is kept apart from a
// real value such as 0/0.
TEST(SipEventTexts, MessageSummary) {
    using V = VoiceMessages;
    struct Case {
        const char* body;
        // Independent of the counts: "Voice-Message: 2/0" alone gives counts but leaves this
        // false. Names and values match in any case and with blanks around them, so "  Yes  "
        // counts and "yesterday" does not.
        bool waiting;
        // V{} is a line that said 0/0, nullopt a body without readable counts. In the Fax-Message
        // case 3/x is skipped and the next voice line gives 1/2.
        std::optional<VoiceMessages> voice;
    } cases[] = {
        {"Messages-Waiting: yes\r\nMessage-Account: sip:*97@pbx\r\nVoice-Message: 2/5 (1/0)\r\n",
         true, V{2, 5, 1, 0}},
        {"messages-waiting:YES\r\nvoice-message:2/5\r\n", true, V{2, 5, 0, 0}},
        {"Messages-Waiting: no\r\nVoice-Message: 0/0\r\n", false, V{}},
        {"", false, std::nullopt},
        // Counts without the waiting line light nothing.
        {"Voice-Message: 2/0\r\n", false, V{2, 0, 0, 0}},
        // The first waiting line decides; a value is the whole value.
        {"Messages-Waiting: no\r\nMessages-Waiting: yes\r\n", false, std::nullopt},
        {"Messages-Waiting: yesterday\r\n", false, std::nullopt},
        {": yes\r\nMessages-Waiting:  Yes  \r\n", true, std::nullopt},
        {"Messages-Waiting", false, std::nullopt},
        // Lines of other kinds and unreadable counts are passed over: the
        // first voice line that reads counts.
        {"Messages-Waiting: yes\nFax-Message: 4/4\nVoice-Message: 3/x\nVoice-Message: 1/2\n", true,
         V{1, 2, 0, 0}},
        {"Voice-Message: 7/8 (9/10)\nMessages-Waiting: yes", true, V{7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        const MessageSummary summary = messageSummaryIn(QString::fromUtf8(c.body));
        EXPECT_EQ(summary.waiting, c.waiting) << c.body;
        EXPECT_EQ(summary.voice, c.voice) << c.body;
    }
}

// The form is new/old, then optionally the urgent ones as (new/old), with blanks allowed between
// the parts. Nine digits are the most a number may have, so 999999999 is read and 1000000000
// refused, well before an int could overflow.
TEST(SipEventTexts, VoiceMessageCounts) {
    using V = VoiceMessages;
    struct Case {
        const char* value;
        // All or nothing: "2/5 (1/3" gives no counts, although its first half could be read.
        std::optional<VoiceMessages> voice;
    } cases[] = {
        {"2/5", V{2, 5, 0, 0}},
        {"2/5 (1/3)", V{2, 5, 1, 3}},
        {" 2 / 5 ( 1 / 3 ) ", V{2, 5, 1, 3}},
        {"\t0/0(0/0)", V{}},
        {"007/010", V{7, 10, 0, 0}},
        {"999999999/0", V{999999999, 0, 0, 0}},
        // Malformed: each is no count at all.
        {"", std::nullopt},
        {"2", std::nullopt},
        {"2/", std::nullopt},
        {"/5", std::nullopt},
        {"2-5", std::nullopt},
        {"-2/5", std::nullopt},
        {"+2/5", std::nullopt},
        {"2/5 (1/3", std::nullopt},
        {"2/5 (1)", std::nullopt},
        {"2/5 ()", std::nullopt},
        {"2/5 (1/3) x", std::nullopt},
        {"2/5/7", std::nullopt},
        {"2.0/5", std::nullopt},
        {"1000000000/0", std::nullopt},
        {"99999999999999999999/1", std::nullopt},
        {"\u0662/\u0665", std::nullopt}, // digits of another script
    };
    for (const Case& c : cases)
        EXPECT_EQ(voiceMessagesIn(QString::fromUtf8(c.value)), c.voice) << c.value;
}

// The urgent part appears when the third number is not zero. The fourth is not shown, so {0, 0, 0,
// 3} reads "0 new, 0 old".
TEST(SipEventTexts, VoiceMessagesText) {
    struct Case {
        VoiceMessages voice;
        const char* text;
    } cases[] = {
        {{2, 5, 0, 0}, "2 new, 5 old"},           {{1, 1, 0, 0}, "1 new, 1 old"},
        {{0, 0, 0, 3}, "0 new, 0 old"},           {{3, 0, 1, 0}, "3 new, 0 old, 1 urgent"},
        {{3, 0, 2, 0}, "3 new, 0 old, 2 urgent"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voiceMessagesText(c.voice), QString::fromLatin1(c.text)) << c.text;
}

TEST(SipEventTexts, DtmfRelaySignal) {
    struct Case {
        const char* body;
        // Missing when the value is empty, or when a line lacks its name or its equals sign. The
        // signal may stand after other lines, and blanks around it are dropped: "Signal = # "
        // gives #.
        std::optional<QChar> signal;
    } cases[] = {
        {"Signal=5\r\nDuration=160\r\n", QChar(u'5')},
        {"Duration=160\r\nSignal = # \r\n", QChar(u'#')},
        {"signal=*", QChar(u'*')},
        {"Duration=160\r\n", std::nullopt},
        {"Signal=\r\n", std::nullopt},
        {"", std::nullopt},
        {"=5\r\nSignal", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dtmfRelaySignal(QString::fromUtf8(c.body)), c.signal) << c.body;
}

TEST(SipEventTexts, ReasonText) {
    EXPECT_EQ(reasonText(u"SIP;cause=200;text=\"Call completed elsewhere\""),
              QStringLiteral("Call completed elsewhere"));
    // A missing closing quote does not lose the text; it then runs to the end.
    EXPECT_EQ(reasonText(u"SIP;cause=200;text=\"unterminated"), QStringLiteral("unterminated"));
    // A reason without a text parameter gives nullopt, not an empty string.
    EXPECT_EQ(reasonText(u"Q.850;cause=16"), std::nullopt);
}

TEST(SipEventTexts, TransferTargetAsShown) {
    struct Case {
        const char* target;
        bool sipAccount;
        const char* accountDomain;
        const char* shown;
    } cases[] = {
        {"sip:200@pbx.example.org", true, "pbx.example.org", "200"},
        {"sip:200@other.example.org", true, "pbx.example.org", "200@other.example.org"},
        {"sip:200@pbx.example.org", false, "", "200@pbx.example.org"},
        {"<sip:bob@127.0.0.1:5070>", true, "pbx.example.org", "bob@127.0.0.1:5070"},
        {"sip:pbx.example.org", true, "pbx.example.org", "pbx.example.org"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transferTargetText(parseUri(QString::fromUtf8(c.target)), c.sipAccount,
                                     QString::fromUtf8(c.accountDomain)),
                  QString::fromUtf8(c.shown))
            << c.target;
    // The true argument goes with the [Final] mark at the end.
    EXPECT_EQ(transferStatusText(QStringLiteral("OK"), true),
              QStringLiteral("Call Transfer: OK [Final]"));
}
