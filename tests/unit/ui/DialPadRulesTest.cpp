// SPDX-License-Identifier: GPL-2.0-or-later
// The dial pad's rules without widgets: the key table in both focus states,
// the call buttons with and without single-call mode, DTMF requests and the
// hold and transfer buttons of the current call.
#include "ui/dialpad/DialPadRules.h"

#include "../QtPrinters.h"

#include <gtest/gtest.h>
#include <pjsua-lib/pjsua.h>

using namespace tallux;

namespace {

using Kind = PadKey::Kind;

// Each row gives padKeyFor one character and a focus state, then compares kind, text, key and
// noDtmf. A row written {} expects a default PadKey, so a character without a rule must leave the
// text and the key at their defaults too, not just the kind.
TEST(DialPadRules, KeyTableOutsideAndInsideTheNumberBox) {
    // A slash outside the box is translated, so text and key both become #. A dot is typed with
    // noDtmf set but names no key to focus. Minus and backspace carry no text and share the < key.
    const struct {
        char16_t typed;
        bool inBox;
        PadKey expected;
    } cases[] = {
        // Outside the box: the page types, focusing the key.
        {u'5', false, {Kind::Type, QStringLiteral("5"), u'5', false}},
        {u'0', false, {Kind::Type, QStringLiteral("0"), u'0', false}},
        {u'#', false, {Kind::Type, QStringLiteral("#"), u'#', false}},
        {u'/', false, {Kind::Type, QStringLiteral("#"), u'#', false}},
        {u'*', false, {Kind::Type, QStringLiteral("*"), u'*', false}},
        {u'+', false, {Kind::Type, QStringLiteral("+"), u'+', true}},
        {u'.', false, {Kind::Type, QStringLiteral("."), {}, true}},
        {u'-', false, {Kind::Backspace, {}, u'<', false}},
        {u'\b', false, {Kind::Backspace, {}, u'<', false}},
        {u'a', false, {}},
        {u'@', false, {}},
        // Inside: only DTMF; the box inserts the character itself.
        {u'7', true, {Kind::SendDtmf, QStringLiteral("7"), {}, false}},
        {u'#', true, {Kind::SendDtmf, QStringLiteral("#"), {}, false}},
        {u'/', true, {Kind::SendDtmf, QStringLiteral("#"), {}, false}},
        {u'*', true, {Kind::SendDtmf, QStringLiteral("*"), {}, false}},
        {u'+', true, {}},
        {u'.', true, {}},
        {u'-', true, {}},
        {u'\b', true, {}},
        {u'a', true, {}},
    };
    for (const auto& c : cases) {
        // These rows have no name, so the character and the focus state identify the failing one.
        SCOPED_TRACE(QStringLiteral("'%1' %2")
                         .arg(QChar(c.typed))
                         .arg(QLatin1String(c.inBox ? "in box" : "outside"))
                         .toStdString());
        const PadKey key = padKeyFor(QChar(c.typed), c.inBox);
        // The kinds are cast to int so that a failure prints plain numbers.
        EXPECT_EQ(int(key.kind), int(c.expected.kind));
        EXPECT_EQ(key.text, c.expected.text);
        EXPECT_EQ(key.key, c.expected.key);
        EXPECT_EQ(key.noDtmf, c.expected.noDtmf);
    }
}

// Across the rows Call is enabled exactly when there is text, even while it is hidden, and
// endPrefill is set exactly when there is none. Redial needs an empty box and a visible Call
// button, so an empty box during a single-mode call offers no redial.
TEST(DialPadRules, CallButtonsWithAndWithoutSingleMode) {
    const struct {
        const char* name;
        // The last flag is the End button's state before the update. It tells End appearing from
        // End staying: with calls in single mode, End hidden gives focusEnd true and End shown
        // gives false, so a later refresh does not pull the focus back.
        CallButtonsInput input;  // text, calls, single mode, End shown
        DialPadButtons expected; // Call shown, Call enabled, End shown, focus End, R, end prefill
    } cases[] = {
        {"empty, idle", {false, false, false, false}, {true, false, false, false, true, true}},
        {"text, idle", {true, false, false, false}, {true, true, false, false, false, false}},
        {"calls without single mode keep Call",
         {false, true, false, false},
         {true, false, false, false, true, true}},
        {"single mode: a call replaces Call",
         {false, true, true, false},
         {false, true, true, true, false, true}},
        {"single mode: End stays without taking the focus again",
         {true, true, true, true},
         {false, true, true, false, false, false}},
        {"single mode: the last call ended",
         {true, false, true, true},
         {true, true, false, false, false, false}},
        {"single mode, idle, empty",
         {false, false, true, false},
         {true, false, false, false, true, true}},
        {"single mode switched off during a call",
         {false, true, false, true},
         {true, false, false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DialPadButtons b = callButtonsFor(c.input);
        EXPECT_EQ(b.callVisible, c.expected.callVisible);
        EXPECT_EQ(b.callEnabled, c.expected.callEnabled);
        EXPECT_EQ(b.endVisible, c.expected.endVisible);
        EXPECT_EQ(b.focusEnd, c.expected.focusEnd);
        EXPECT_EQ(b.redialShown, c.expected.redialShown);
        EXPECT_EQ(b.endPrefill, c.expected.endPrefill);
    }
}

// A trailing question mark asks for a prefill and is stripped even when nothing is to be done:
// 123? with call -1 gives Nothing with the digits 123, while 1?2 is sent unchanged.
TEST(DialPadRules, DtmfRequests) {
    using Action = DtmfRequest::Action;
    const struct {
        const char* name;
        const char* digits;
        // -1 means no current call. Plain digits still give Send then, but a prefill needs a call.
        int callId;
        bool sendShown;
        // Force overrides sendShown: with Send visible, 4 unforced gives Nothing and 1234 forced
        // gives Send.
        bool force;
        DtmfRequest expected;
    } cases[] = {
        {"digits to the call", "12", 3, false, false, {Action::Send, QStringLiteral("12")}},
        {"no call: played locally", "5", -1, false, false, {Action::Send, QStringLiteral("5")}},
        {"prefill with a call", "123?", 3, false, false, {Action::Prefill, QStringLiteral("123")}},
        {"prefill without a call",
         "123?",
         -1,
         false,
         false,
         {Action::Nothing, QStringLiteral("123")}},
        {"collected while Send shows", "4", 3, true, false, {Action::Nothing, QStringLiteral("4")}},
        {"Send forces them out", "1234", 3, true, true, {Action::Send, QStringLiteral("1234")}},
        {"only a trailing ? asks", "1?2", 3, false, false, {Action::Send, QStringLiteral("1?2")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DtmfRequest r =
            dtmfRequestFor(QString::fromLatin1(c.digits), c.callId, c.sendShown, c.force);
        EXPECT_EQ(int(r.action), int(c.expected.action));
        EXPECT_EQ(r.digits, c.expected.digits);
    }
}

// Hold is enabled in the confirmed state alone and checked when this side holds the media.
// Transfer is allowed earlier, in the early and connecting states, and a confirmed call need not
// have media for it.
TEST(DialPadRules, HoldAndTransferFollowTheCurrentCall) {
    const struct {
        const char* name;
        // An int rather than the PJSIP enum, so that -1, which is no invite state, can stand for
        // the missing call.
        int state;
        // Media alone enables nothing: the ended row still has it and expects three false flags.
        bool hasMedia;
        int media;
        HoldTransferButtons expected; // hold enabled, hold checked, transfer enabled
    } cases[] = {
        {"no call", -1, false, PJSUA_CALL_MEDIA_NONE, {false, false, false}},
        {"calling", PJSIP_INV_STATE_CALLING, false, PJSUA_CALL_MEDIA_NONE, {false, false, false}},
        {"ringing out", PJSIP_INV_STATE_EARLY, true, PJSUA_CALL_MEDIA_NONE, {false, false, true}},
        {"connecting",
         PJSIP_INV_STATE_CONNECTING,
         true,
         PJSUA_CALL_MEDIA_NONE,
         {false, false, true}},
        {"talking", PJSIP_INV_STATE_CONFIRMED, true, PJSUA_CALL_MEDIA_ACTIVE, {true, false, true}},
        {"held here",
         PJSIP_INV_STATE_CONFIRMED,
         true,
         PJSUA_CALL_MEDIA_LOCAL_HOLD,
         {true, true, true}},
        {"held there",
         PJSIP_INV_STATE_CONFIRMED,
         true,
         PJSUA_CALL_MEDIA_REMOTE_HOLD,
         {true, false, true}},
        {"no media yet",
         PJSIP_INV_STATE_CONFIRMED,
         false,
         PJSUA_CALL_MEDIA_NONE,
         {true, false, true}},
        {"ended", PJSIP_INV_STATE_DISCONNECTED, true, PJSUA_CALL_MEDIA_NONE, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holdTransferButtonsFor(c.state, c.hasMedia, c.media), c.expected);
    }
}

} // namespace
