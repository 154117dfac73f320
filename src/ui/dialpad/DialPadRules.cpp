// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialpad/DialPadRules.h"

#include <pjsua-lib/pjsua.h>

namespace tallux {

namespace {

// Decides how the dial pad reacts, without acting itself: each rule takes the present state as
// plain values and returns a small struct for the caller to carry out. The rules share no state
// and need no order of calls, so the same input gives the same answer.
constexpr QChar kBackspace = u'\b';

bool isDialDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'*' || c == u'#';
}

} // namespace

PadKey padKeyFor(QChar typed, bool inNumberBox) {
    using Kind = PadKey::Kind;
    // "/" sits where "#" is missing on a numeric keypad.
    const QChar digit = typed == u'/' ? QChar(u'#') : typed;
    // With the number box focused, a dial digit only asks for DTMF ("/" as "#"). Anything else,
    // backspace included, comes back as None.
    if (inNumberBox) {
        if (isDialDigit(digit))
            return {Kind::SendDtmf, QString(digit), {}, false};
        return {};
    }
    if (isDialDigit(digit))
        return {Kind::Type, QString(digit), digit, false};
    if (typed == u'+')
        return {Kind::Type, QStringLiteral("+"), typed, true};
    if (typed == u'.')
        return {Kind::Type, QStringLiteral("."), {}, true};
    if (typed == kBackspace || typed == u'-')
        return {Kind::Backspace, {}, u'<', false};
    return {};
}

DialPadButtons callButtonsFor(const CallButtonsInput& input) {
    DialPadButtons buttons;
    const bool callsShown = input.singleMode && input.activeCalls;
    buttons.endVisible = callsShown;
    buttons.callVisible = !callsShown;
    // `input.endVisible` is the state before this update, so the focus moves to End only on the
    // pass that makes it appear, not on later ones.
    buttons.focusEnd = callsShown && !input.endVisible;
    buttons.callEnabled = input.textPresent || callsShown;
    buttons.redialShown = !buttons.callEnabled;
    buttons.endPrefill = !input.textPresent;
    return buttons;
}

DtmfRequest dtmfRequestFor(const QString& digits, int callId, bool sendShown, bool force) {
    using Action = DtmfRequest::Action;
    DtmfRequest request{Action::Nothing, digits};
    // The prefill branch ignores `sendShown` and `force`. "12?" with call 0 gives Prefill and
    // "12"; with call -1 the action is Nothing, though the "?" is still cut off.
    const bool prefill = digits.endsWith(u'?');
    if (prefill) {
        request.digits.chop(1);
        request.action = callId >= 0 ? Action::Prefill : Action::Nothing;
    } else if (!sendShown || force) {
        request.action = Action::Send;
    }
    return request;
}

HoldTransferButtons holdTransferButtonsFor(int state, bool hasMedia, int mediaStatus) {
    HoldTransferButtons buttons;
    // A state below 0 matches none of these, so without a call all three flags stay false.
    buttons.transferEnabled = state == PJSIP_INV_STATE_EARLY ||
                              state == PJSIP_INV_STATE_CONNECTING ||
                              state == PJSIP_INV_STATE_CONFIRMED;
    buttons.holdEnabled = state == PJSIP_INV_STATE_CONFIRMED;
    // Tied to `holdEnabled`, so the button is never checked while disabled. Media status NONE
    // counts as held too, but only when the call has media.
    buttons.holdChecked =
        buttons.holdEnabled && hasMedia &&
        (mediaStatus == PJSUA_CALL_MEDIA_LOCAL_HOLD || mediaStatus == PJSUA_CALL_MEDIA_NONE);
    return buttons;
}

} // namespace tallux
