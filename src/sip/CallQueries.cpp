// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallQueries.h"

#include "sip/CallTabs.h"

namespace tallux {

// Answers questions about calls from the stack's current information. The range check in
// stackCallInfo comes before the stack is asked, so an id of -1 is simply no call.
// callWindowHasActiveCall relies on that when it walks tabs without a live call.
bool stackCallInfo(int callId, pjsua_call_info& info) {
    return callId >= 0 && callId < PJSUA_MAX_CALLS &&
           pjsua_call_get_info(callId, &info) == PJ_SUCCESS;
}

bool isRingingIncoming(const pjsua_call_info& info) {
    // An incoming call becomes EARLY once a provisional answer such as 180 is sent, and it still
    // rings.
    return info.role == PJSIP_ROLE_UAS &&
           (info.state == PJSIP_INV_STATE_INCOMING || info.state == PJSIP_INV_STATE_EARLY);
}

bool isMediaHeld(const pjsua_call_info& info) {
    return info.media_status == PJSUA_CALL_MEDIA_LOCAL_HOLD ||
           info.media_status == PJSUA_CALL_MEDIA_NONE;
}

int currentCallId() {
    const CallTab* tab = callTabs().current();
    return tab ? tab->callId : -1;
}

bool callWindowHasActiveCall() {
    CallTabs& tabs = callTabs();
    for (int i = 0; i < tabs.count(); ++i) {
        pjsua_call_info info;
        if (stackCallInfo(tabs.at(i).callId, info) && !isRingingIncoming(info))
            return true;
    }
    return false;
}

} // namespace tallux
