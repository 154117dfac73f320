// SPDX-License-Identifier: GPL-2.0-or-later
// The call rules that need no network: number patterns, the auto-answer
// decision, the quality score and the text at the end of a call.
#include "sip/CallInfo.h"
#include "sip/CallQuality.h"
#include "sip/CallState.h"
#include "sip/IncomingCall.h"

#include "../QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tallux;

namespace {

// Tables of inputs and expected results for call decisions that are plain functions of their
// arguments. Number patterns are tried first on their own and then as pieces of an auto-answer
// filter; the choice to answer a call, the quality score and the closing text follow. The
// functions with an output parameter get it preset to a value the table does not expect, so a
// missing write is noticed. The helpers s and header turn the C strings of the tables into the Qt
// types the functions take.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A null pointer becomes a header that is absent, which differs from a header that is present but
// empty.
std::optional<QString> header(const char* value) {
    return value ? std::optional<QString>(s(value)) : std::nullopt;
}

} // namespace

// The matcher goes through pattern and text once and never returns to an earlier choice. For "*5"
// against "55" the star ends at the first 5 having taken nothing, and the second 5 is left over,
// so there is no match. For "12^3" against "124" the optional 3 is passed over and the 4 remains,
// which is no match either.
TEST(MatchNumberPattern, ForwardPassWithoutBacktracking) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        // "*" ends at the first text character equal to the next pattern character.
        {"1*2", "1332", true},
        {"1*2", "12", true},
        {"1*2", "1232", false}, // the first 2 ends the star; "32" is left over
        {"*5", "125", true},
        {"*5", "55", false},
        {"1*2", "1", false},
        // A last "*" takes the rest, also nothing.
        {"1*", "1", true},
        {"1*", "100", true},
        {"1*", "200", false},
        {"*", "", true},
        // "^" makes the next character optional.
        {"^+1*", "+1555", true},
        {"^+1*", "1555", true},
        {"^+1*", "2555", false},
        {"^12", "2", true},
        {"^12", "312", false},
        {"12^3", "12", true},
        {"12^3", "123", true},
        {"12^3", "124", false},
        {"12^3", "1234", false},
        {"^1^2", "", true},
        {"1*^2", "13", true}, // after a star, the optional stays pending to the end
        // Exact lengths, and "?" for any one character.
        {"200", "200", true},
        {"200", "2000", false},
        {"200", "20", false},
        {"?00", "300", true},
        {"?00", "30", false},
        {"?00", "3000", false},
        {"?", "", false},
        {"", "", true},
        {"", "1", false},
        {"1", "", false},
    };
    for (const Case& c : cases) {
        // The std::string is needed for the concatenation, as two C strings cannot be added.
        SCOPED_TRACE(std::string(c.pattern) + " against " + c.text);
        EXPECT_EQ(matchNumberPattern(s(c.pattern), s(c.text)), c.matches);
    }
}

// The filter is cut at ";" and "|", and blanks around a piece are dropped: "  300 | 4*  " gives
// "300" and "4*", and the second matches 400. An empty piece has to be skipped, because
// matchNumberPattern itself accepts an empty pattern for an empty caller.
TEST(AutoAnswerNumberMatches, AnyPieceOfTheFilter) {
    struct Case {
        const char* filter;
        const char* caller;
        bool matches;
    } cases[] = {
        {"1*;|200", "100", true},    {"1*;|200", "200", true},      {"1*;|200", "300", false},
        {"1*;|200", "", false}, // the empty piece between ";" and "|" matches nothing
        {" 1* ; 200 ", "200", true}, {"  300 | 4*  ", "400", true}, {"", "100", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.filter + "' against " + c.caller);
        EXPECT_EQ(autoAnswerNumberMatches(s(c.filter), s(c.caller)), c.matches);
    }
}

// The mode decides which source is asked. "button" looks at the button alone and ignores the
// headers; "header" ignores the button, so a pressed one does not help when both headers are
// absent. Either header is enough: answer-after=0 answers even though the other header says "no".
TEST(AutoAnswerChosen, ModeButtonAndHeaders) {
    // Differs from the 0 and 2 in the Call-Info rows, so the delay shows where it came from.
    constexpr int kDefault = 5;
    struct Case {
        const char* name;
        const char* mode;
        bool button;
        const char* xAutoAnswer; // nullptr: no such header
        const char* callInfo;
        bool answer;
        // Expected for refused calls too: they report the default, even when Call-Info names 2 but
        // the mode is unknown.
        int delay;
    } cases[] = {
        {"all", "all", false, nullptr, nullptr, true, kDefault},
        {"button on", "button", true, nullptr, nullptr, true, kDefault},
        {"button off, header ignored", "button", false, "TRUE", nullptr, false, kDefault},
        {"header TRUE", "header", false, "TRUE", nullptr, true, kDefault},
        {"header true with spaces", "header", false, " true ", nullptr, true, kDefault},
        {"header 1", "header", false, "1", nullptr, true, kDefault},
        {"header no", "header", false, "no", nullptr, false, kDefault},
        {"no headers", "header", true, nullptr, nullptr, false, kDefault},
        {"Call-Info Auto Answer", "header", false, nullptr, "<sip:pbx>;info=AUTO ANSWER", true,
         kDefault},
        {"Call-Info answer-after", "header", false, nullptr, "<sip:pbx>;answer-after=2", true, 2},
        {"answer-after=0 answers at once", "header", false, "no", "<sip:pbx>;answer-after=0", true,
         0},
        {"Call-Info without a hint", "header", false, nullptr, "<sip:pbx>;purpose=info", false,
         kDefault},
        {"unknown mode", "never", true, "TRUE", "answer-after=2", false, kDefault},
        {"no mode", "", true, "TRUE", nullptr, false, kDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that no row expects, so the function must write the delay whether or not it
        // answers.
        int delay = -1;
        EXPECT_EQ(autoAnswerChosen(s(c.mode), c.button, header(c.xAutoAnswer), header(c.callInfo),
                                   kDefault, &delay),
                  c.answer);
        EXPECT_EQ(delay, c.delay);
    }
}

TEST(QualityScore, FromLossDelayAndJitter) {
    struct Case {
        const char* name;
        // packets counts what arrived and lost comes on top of it, so 90 and 10 make one tenth of
        // 100. Both times are in microseconds.
        unsigned packets, lost, rttMicros, jitterMicros;
        // Half the round trip, the fixed 270 ms and the jitter make up the delay. The long-delay
        // row has 400/2 + 270 + 20 = 490 ms, which together with the total loss pushes R below
        // zero and gives a flat 1.0. With no packets at all the function must still return a
        // number.
        double score;
    } cases[] = {
        // Delay 40/2 + 270 + 20 = 310 ms, no loss: R 72.163.
        {"clean line", 100, 0, 40000, 20000, 3.6992},
        {"a tenth lost", 90, 10, 40000, 20000, 2.3044},
        // Nothing received counts as all lost: R about 4.36, just below 1.
        {"no new packet", 0, 0, 40000, 20000, 0.9879},
        // R below zero.
        {"no packet and a long delay", 0, 0, 400000, 20000, 1.0},
        // The fixed 270 ms of the delay keep even a perfect line well below 4.5.
        {"perfect line", 1000, 0, 0, 0, 3.9301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected scores are rounded to four places, hence the tolerance.
        EXPECT_NEAR(qualityScore(c.packets, c.lost, c.rttMicros, c.jitterMicros), c.score, 0.0005);
    }
}

// For status 487 the end reason decides: without one the text is "Canceled", otherwise the reason
// itself is shown. Only "Call completed elsewhere" also sets the flag; "Busy everywhere" does not.
// Failures to connect are told apart by their status text, as both 408 rows carry the same code
// but give different results.
TEST(CallEndText, FromTheFinalStatus) {
    struct Case {
        const char* name;
        int state;
        int status;
        const char* statusText;
        const char* endReason;
        const char* text;
        bool answeredElsewhere;
    } cases[] = {
        {"ended normally", PJSIP_INV_STATE_DISCONNECTED, 200, "OK", "", "Call Ended", false},
        {"still up", PJSIP_INV_STATE_CONFIRMED, 0, "", "", "Call Ended", false},
        {"not found", PJSIP_INV_STATE_DISCONNECTED, 404, "Not Found", "",
         "Incorrect dialing or non-existent number", false},
        {"canceled", PJSIP_INV_STATE_DISCONNECTED, 487, "Request Terminated", "", "Canceled",
         false},
        {"answered elsewhere", PJSIP_INV_STATE_DISCONNECTED, 487, "Request Terminated",
         "Call completed elsewhere", "Call completed elsewhere", true},
        {"other cancel reason", PJSIP_INV_STATE_DISCONNECTED, 487, "Request Terminated",
         "Busy everywhere", "Busy everywhere", false},
        {"unresolvable host", PJSIP_INV_STATE_DISCONNECTED, 502,
         "gethostbyname() has returned error (PJ_ERESOLVE)", "",
         "Cannot get IP address of the called host", false},
        {"connection refused", PJSIP_INV_STATE_DISCONNECTED, 408,
         "Connection refused (WSAECONNREFUSED)", "", "Connection refused", false},
        {"connection timed out", PJSIP_INV_STATE_DISCONNECTED, 408,
         "Connection timed out (WSAETIMEDOUT)", "", "Connection timed out", false},
        {"any other refusal keeps its text", PJSIP_INV_STATE_DISCONNECTED, 486, "Busy Here", "",
         "Busy Here", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows set just these three fields; the rest keep their defaults.
        CallInfo info;
        info.state = c.state;
        info.lastStatus = c.status;
        info.lastStatusText = s(c.statusText);
        // Preset to the wrong value, so the flag must be written in the ordinary cases too.
        bool answeredElsewhere = !c.answeredElsewhere;
        EXPECT_EQ(callEndText(info, s(c.endReason), &answeredElsewhere), s(c.text));
        EXPECT_EQ(answeredElsewhere, c.answeredElsewhere);
    }
}
