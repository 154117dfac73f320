// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallData.h"

#include "sip/Dtmf.h"

namespace tallux {

// Keeps one record per call in the stack's user data, made by ensureCallData when first needed. A
// timer id of -1 marks the timer as not armed. Attaching another record or null does not delete
// the old one, which stays with the caller.
CallData::CallData() {
    pj_bzero(&durationTimer, sizeof(durationTimer));
    durationTimer.id = -1;
}

CallData::~CallData() {
    destroyToneGenerator(*this);
}

CallData* callDataOf(pjsua_call_id callId) {
    // An id of -1, for a call not placed yet, gives null without asking the stack.
    if (callId < 0 || callId >= PJSUA_MAX_CALLS)
        return nullptr;
    return static_cast<CallData*>(pjsua_call_get_user_data(callId));
}

CallData* ensureCallData(pjsua_call_id callId) {
    CallData* data = callDataOf(callId);
    if (!data) {
        data = new CallData;
        data->callId = callId;
        pjsua_call_set_user_data(callId, data);
    }
    return data;
}

void attachCallData(pjsua_call_id callId, CallData* data) {
    pjsua_call_set_user_data(callId, data);
}

bool isInConference(pjsua_call_id callId) {
    CallData* data = callDataOf(callId);
    if (!data)
        return false;
    CallDataLock guard(data->lock);
    return data->inConference;
}

} // namespace tallux
