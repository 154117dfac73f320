// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Questions about the stack's calls: a call's information, the calls that a
// filter picks, and what the call window holds. Any thread, unless noted;
// callers never hold a call record's lock (the stack's lock comes first).
#include <pjsua-lib/pjsua.h>

#include <type_traits>

namespace tallux {

// The stack's information of a call; false when there is no such call.
bool stackCallInfo(int callId, pjsua_call_info& info);

// Calls `visit` with the information of each call of the stack, in the
// stack's order. `visit` may return bool: false stops the visit.
template <typename Visit> void forEachCall(Visit visit) {
    pjsua_call_id ids[PJSUA_MAX_CALLS];
    unsigned count = PJSUA_MAX_CALLS;
    if (pjsua_enum_calls(ids, &count) != PJ_SUCCESS)
        return;
    for (unsigned i = 0; i < count; ++i) {
        pjsua_call_info info;
        if (!stackCallInfo(ids[i], info))
            continue;
        if constexpr (std::is_same_v<std::invoke_result_t<Visit, const pjsua_call_info&>, bool>) {
            if (!visit(info))
                return;
        } else {
            visit(info);
        }
    }
}

// An incoming call that has not been answered yet.
bool isRingingIncoming(const pjsua_call_info& info);
// The call's media is held by this side (or has none).
bool isMediaHeld(const pjsua_call_info& info);

// The call of the call window's current tab, -1 when none. Window thread.
int currentCallId();
// True when the call window holds a call other than a ringing incoming one.
// Window thread.
bool callWindowHasActiveCall();

} // namespace tallux
