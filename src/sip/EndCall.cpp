// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/EndCall.h"

#include "sip/CallData.h"
#include "sip/CallQueries.h"
#include "sip/CallTimers.h"
#include "sip/CallUi.h"
#include "sip/Engine.h"
#include "sip/EngineState.h"

namespace tallux {

// Ends calls by handing the stack a call id, and does nothing while the engine is not started. The
// two user commands, declineIncomingCall and endCall, first mark the call's record under its lock,
// then release it and pass the call to declineCall or hangupCall. The bulk functions pick calls
// with a filter and send each match through hangupCall, which leaves that mark alone.
void declineCall(int callId, const QString& reason) {
    const WakeEngineOnReturn wake;
    if (!engineStarted)
        return;
    const QByteArray bytes = reason.toUtf8();
    // The string only points into `bytes`, which therefore has to live until the hang-up returns.
    pj_str_t text = pj_str(const_cast<char*>(bytes.constData()));
    pjsua_call_hangup(callId, 486, reason.isEmpty() ? nullptr : &text, nullptr);
}

void declineIncomingCall(int callId) {
    pjsua_call_info info;
    // Read before the hang-up, since the Call-ID is still needed after it.
    if (!engineStarted || !stackCallInfo(callId, info))
        return;
    CallData* data = ensureCallData(callId);
    {
        CallDataLock guard(data->lock);
        data->hungUpLocally = true;
    }
    declineCall(callId, {});
    callTimers().setLastAnsweredCallId(QString::fromUtf8(info.call_id.ptr, int(info.call_id.slen)));
    callUi().closeIncomingWindow(callId);
}

bool hangupCall(int callId) {
    const WakeEngineOnReturn wake;
    if (!engineStarted || callId < 0)
        return false;
    const pjsua_conf_port_id slot = pjsua_call_get_conf_port(callId);
    // Slot 0 is the sound device: both directions are cut first, so audio stops without waiting
    // for the peer's answer.
    if (slot != PJSUA_INVALID_ID) {
        pjsua_conf_disconnect(slot, 0);
        pjsua_conf_disconnect(0, slot);
    }
    if (pjsua_call_hangup(callId, 0, nullptr, nullptr) != PJ_SUCCESS)
        return false;
    callUi().callTabsChanged();
    return true;
}

void endCall(int callId) {
    if (!engineStarted)
        return;
    CallData* data = ensureCallData(callId);
    bool inConference = false;
    {
        CallDataLock guard(data->lock);
        data->hungUpLocally = true;
        inConference = data->inConference;
    }
    pjsua_call_info info;
    // With 1, 2 and 3 in the conference, ending 2 hangs up 1 and 3 here, then 2 itself below.
    if (inConference && stackCallInfo(callId, info) && info.state == PJSIP_INV_STATE_CONFIRMED) {
        forEachCall([callId](const pjsua_call_info& other) {
            if (other.id != callId && isInConference(other.id))
                hangupCall(other.id);
        });
    }
    hangupCall(callId);
}

namespace {

// Hangs up every call the filter picks; true when any was hung up.
template <typename Filter> bool hangupCallsWhere(Filter picks) {
    if (!engineStarted)
        return false;
    bool any = false;
    forEachCall([&](const pjsua_call_info& info) {
        // hangupCall stands left of `||`, so it still runs once `any` is true; swapped, the first
        // success would spare the remaining calls.
        if (picks(info))
            any = hangupCall(info.id) || any;
    });
    return any;
}

} // namespace

bool hangupAll(bool keepHeld) {
    return hangupCallsWhere([keepHeld](const pjsua_call_info& info) {
        return !isRingingIncoming(info) &&
               !(keepHeld && info.media_status == PJSUA_CALL_MEDIA_LOCAL_HOLD);
    });
}

bool hangupIncoming() {
    return hangupCallsWhere([](const pjsua_call_info& info) { return isRingingIncoming(info); });
}

void hangupOutgoing() {
    hangupCallsWhere([](const pjsua_call_info& info) {
        // The stack's states are ordered: disconnected comes after confirmed, so ended calls are
        // not picked.
        return info.role == PJSIP_ROLE_UAC && info.state < PJSIP_INV_STATE_CONFIRMED;
    });
}

} // namespace tallux
