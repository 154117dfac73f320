// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Conference.h"

#include "sip/CallData.h"
#include "sip/CallEvents.h"
#include "sip/CallQueries.h"
#include "sip/EndCall.h"
#include "sip/EngineEvents.h"
#include "sip/EngineState.h"
#include "sip/HoldCall.h"

namespace tallux {

namespace {

// Posted as an event because joining and leaving may run on a stack thread, while tabs belong to
// the window thread.
void postTabUpdate(int callId) {
    postEngineEvent(new CallTabUpdateEvent(callId));
}

// Gives -1 for a call without a record, so callers can treat it as not recording. The lock ends on
// return, before any stack call is made.
int recorderOf(CallData* data) {
    if (!data)
        return -1;
    CallDataLock guard(data->lock);
    return data->recorderId;
}

} // namespace

// Does nothing unless the call is already flagged as a member, so the flag has to be set first, as
// mergeCall() does.
void joinConference(int callId) {
    if (!engineStarted || !isInConference(callId))
        return;
    CallData* self = callDataOf(callId);
    const pjsua_conf_port_id slot = pjsua_call_get_conf_port(callId);
    forEachCall([&](const pjsua_call_info& other) {
        if (other.id == callId || !pjsua_call_has_media(other.id) || !isInConference(other.id))
            return;
        const pjsua_conf_port_id otherSlot = pjsua_call_get_conf_port(other.id);
        // A bridge connection runs one way, so hearing each other takes two. Either slot may be
        // invalid while its call has no audio port.
        if (slot != PJSUA_INVALID_ID && otherSlot != PJSUA_INVALID_ID) {
            pjsua_conf_connect(slot, otherSlot);
            pjsua_conf_connect(otherSlot, slot);
        }
        // Members share one recorder: whoever records takes the other along.
        const int otherRecorder = recorderOf(callDataOf(other.id));
        const int selfRecorder = recorderOf(self);
        if (otherRecorder >= 0 && selfRecorder < 0)
            postEngineEvent(new CallRecordingEvent({callId, true}));
        else if (selfRecorder >= 0 && otherRecorder < 0)
            postEngineEvent(new CallRecordingEvent({other.id, true}));
        postTabUpdate(other.id);
    });
    postTabUpdate(callId);
}

// Undoes the bridge connections of joinConference(). With keepFlag the call stays a member and no
// tab is updated, so a later joinConference() can connect it again.
void leaveConference(int callId, CallData* data, bool keepFlag) {
    if (!engineStarted || !data)
        return;
    {
        CallDataLock guard(data->lock);
        if (!data->inConference)
            return;
    }
    // Posted only once membership is certain, so a call outside any conference keeps its
    // recording.
    postEngineEvent(new CallRecordingEvent({callId, false}));
    const pjsua_conf_port_id slot = pjsua_call_get_conf_port(callId);
    int remaining = 0;
    int lastMember = -1;
    forEachCall([&](const pjsua_call_info& other) {
        // Unlike joinConference(), this does not ask for media: a member without media still
        // counts as remaining.
        if (other.id == callId || !isInConference(other.id))
            return;
        const pjsua_conf_port_id otherSlot = pjsua_call_get_conf_port(other.id);
        if (slot != PJSUA_INVALID_ID && otherSlot != PJSUA_INVALID_ID) {
            pjsua_conf_disconnect(slot, otherSlot);
            pjsua_conf_disconnect(otherSlot, slot);
        }
        if (!keepFlag)
            postTabUpdate(other.id);
        ++remaining;
        lastMember = other.id;
    });
    // With members 1, 2 and 3, call 1 leaving gives remaining = 2, and calls 2 and 3 keep their
    // flags. With only 1 and 2, remaining is 1 and call 2 loses its flag as well.
    if (remaining == 1 && !keepFlag) {
        // A conference of one is no conference.
        if (CallData* other = callDataOf(lastMember)) {
            CallDataLock guard(other->lock);
            other->inConference = false;
        }
        postTabUpdate(callId);
    }
    if (!keepFlag) {
        CallDataLock guard(data->lock);
        data->inConference = false;
    }
}

void mergeCall(int otherCallId) {
    const int callId = currentCallId();
    if (!engineStarted || callId < 0 || !pjsua_call_is_active(otherCallId))
        return;
    // Both flags must be set before joinConference(), which skips any call without one. Each
    // record is locked alone and released before the stack is called.
    for (int id : {callId, otherCallId}) {
        CallData* data = ensureCallData(id);
        CallDataLock guard(data->lock);
        data->inConference = true;
    }
    // Connects whatever already has media. The other call may still be on hold, so it is resumed
    // afterwards.
    joinConference(callId);
    pjsua_call_info info;
    if (stackCallInfo(otherCallId, info))
        resumeCall(info);
}

void mergeAll() {
    const int callId = currentCallId();
    if (!engineStarted || callId < 0)
        return;
    forEachCall([callId](const pjsua_call_info& other) {
        if (other.id != callId)
            mergeCall(other.id);
    });
}

void separateCall() {
    pjsua_call_info info;
    const int callId = currentCallId();
    if (!engineStarted || !stackCallInfo(callId, info))
        return;
    leaveConference(callId, callDataOf(callId), false);
    resumeCall(info);
}

// Holds the current call and takes the others out one by one. With current call 1 and members 2
// and 3, call 2 leaves while two remain; when call 3 leaves, only call 1 remains and its flag is
// cleared too.
void separateAll() {
    pjsua_call_info info;
    const int callId = currentCallId();
    if (!engineStarted || !stackCallInfo(callId, info))
        return;
    holdCall(info);
    forEachCall([callId](const pjsua_call_info& other) {
        if (other.id != callId)
            leaveConference(other.id, callDataOf(other.id), false);
    });
}

void disconnectFromConference() {
    hangupCall(currentCallId());
}

} // namespace tallux
