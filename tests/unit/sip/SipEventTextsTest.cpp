// What the peers' event texts say: message summaries, DTMF relay bodies,
// CANCEL reasons, and transfer targets as a tab shows them.
#include "sip/SipEventTexts.h"

#include "../QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;

// Names and values are compared without regard to case, and blanks around the value are dropped.
// The line with nothing before its colon is passed over, so the Messages-Waiting line after it
// still decides.
TEST(SipEventTexts, MessageSummary) {
    struct Case {
        const char* body;
        bool waiting;
    } cases[] = {
        {"Messages-Waiting: yes\r\nMessage-Account: sip:*97@pbx\r\n", true},
        {"messages-waiting:YES\r\n", true},
        {"Messages-Waiting: no\r\nVoice-Message: 0/0\r\n", false},
        {"", false},
        {"Voice-Message: 2/0\r\n", false},
        // The first line decides; a value is the whole value.
        {"Messages-Waiting: no\r\nMessages-Waiting: yes\r\n", false},
        {"Messages-Waiting: yesterday\r\n", false},
        {": yes\r\nMessages-Waiting:  Yes  \r\n", true},
        {"Messages-Waiting", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messagesWaitingIn(QString::fromUtf8(c.body)), c.waiting) << c.body;
}

// The Signal line may stand anywhere in the body, and blanks around its name and value are
// dropped: "Signal = # " gives #. A missing line, an empty value or a line without an equals sign
// gives no value at all.
TEST(SipEventTexts, DtmfRelaySignal) {
    struct Case {
        const char* body;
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

// A quote that is never closed still gives the text up to the end, while a header without a text
// parameter gives no value.
TEST(SipEventTexts, ReasonText) {
    EXPECT_EQ(reasonText(u"SIP;cause=200;text=\"Call completed elsewhere\""),
              QStringLiteral("Call completed elsewhere"));
    EXPECT_EQ(reasonText(u"SIP;cause=200;text=\"unterminated"), QStringLiteral("unterminated"));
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
    EXPECT_EQ(transferStatusText(QStringLiteral("OK"), true),
              QStringLiteral("Call Transfer: OK [Final]"));
}
