// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/HoldCall.h"

#include "sip/CallData.h"
#include "sip/CallQueries.h"
#include "sip/Engine.h"
#include "sip/EngineState.h"
#include "sip/StackSettings.h"

namespace tallux {

void holdCall(const pjsua_call_info& info) {
    // Declared first, so it is destroyed last, after the stack calls and also on the early return.
    const WakeEngineOnReturn wake;
    if (!engineStarted)
        return;
    if (isInConference(info.id)) {
        forEachCall([&](const pjsua_call_info& other) {
            if (other.id != info.id && isInConference(other.id) &&
                other.state == PJSIP_INV_STATE_CONFIRMED && !isMediaHeld(other))
                pjsua_call_set_hold(other.id, nullptr);
        });
    }
    if (info.state == PJSIP_INV_STATE_CONFIRMED && !isMediaHeld(info))
        pjsua_call_set_hold(info.id, nullptr);
}

void resumeCall(const pjsua_call_info& info) {
    const WakeEngineOnReturn wake;
    if (!engineStarted)
        return;
    // Also on stack threads (a call that starts or is accepted).
    const std::shared_ptr<const StackSettings> store = stackSettings();
    const bool thisInConference = isInConference(info.id);
    forEachCall([&](const pjsua_call_info& other) {
        if (other.id == info.id || other.state != PJSIP_INV_STATE_CONFIRMED)
            return;
        // The other members of this call's conference come back with it; an
        // active one stays as it is (holding it would split the conference).
        if (thisInConference && isInConference(other.id)) {
            if (isMediaHeld(other))
                pjsua_call_reinvite(other.id, PJSUA_CALL_UNHOLD, nullptr);
        } else if (!isMediaHeld(other) && (store->singleMode || !store->AC)) {
            pjsua_call_set_hold(other.id, nullptr);
        }
    });
    if (info.state == PJSIP_INV_STATE_CONFIRMED && isMediaHeld(info))
        pjsua_call_reinvite(info.id, PJSUA_CALL_UNHOLD, nullptr);
}

void toggleHold() {
    pjsua_call_info info;
    if (!engineStarted || !stackCallInfo(currentCallId(), info) ||
        info.state != PJSIP_INV_STATE_CONFIRMED)
        return;
    if (isMediaHeld(info))
        resumeCall(info);
    else
        holdCall(info);
}

} // namespace tallux
