// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/DurationLimit.h"

#include "sip/CallData.h"
#include "sip/Engine.h"
#include "sip/EngineLog.h"
#include "sip/MessageData.h"

namespace tallux {

namespace {

// The stack's timer thread: the call has lasted its limit. The entry is the
// record's own, so its id is read and cleared with the record locked, as the
// window thread's cancel does.
void durationTimerFired(pj_timer_heap_t*, pj_timer_entry* entry) {
    auto* data = static_cast<CallData*>(entry->user_data);
    int callId = -1;
    int seconds = 0;
    if (data) {
        CallDataLock guard(data->lock);
        callId = entry->id;
        seconds = data->durationLimitSeconds;
        entry->id = -1;
    }
    if (callId == -1) {
        logError(QStringLiteral("Invalid call ID in timer callback"));
        return;
    }
    logInfo(QStringLiteral("Duration (%1 seconds) has been exceeded for call %2, disconnecting "
                           "the call")
                .arg(seconds)
                .arg(callId));
    MessageData message;
    message.addHeader(QStringLiteral("Warning"),
                      QStringLiteral("399 localhost \"Call duration exceeded\""));
    pjsua_call_hangup(callId, 200, nullptr, message.get());
}

} // namespace

void armDurationTimer(CallData& data, int callId, int seconds) {
    const WakeEngineOnReturn wake;
    {
        CallDataLock guard(data.lock);
        if (data.durationTimer.id != -1)
            return;
        pj_timer_entry_init(&data.durationTimer, callId, &data, durationTimerFired);
        data.durationLimitSeconds = seconds;
    }
    // Scheduled with the record unlocked: the timer heap is the stack's.
    pj_time_val delay{seconds, 0};
    if (pjsua_schedule_timer(&data.durationTimer, &delay) != PJ_SUCCESS) {
        CallDataLock guard(data.lock);
        data.durationTimer.id = -1;
    }
}

void cancelDurationTimer(CallData& data) {
    const WakeEngineOnReturn wake;
    {
        CallDataLock guard(data.lock);
        if (data.durationTimer.id == -1)
            return;
        data.durationTimer.id = -1;
    }
    // Also while the stack stops (its reports of the last calls): the heap
    // lives as long as the endpoint.
    if (pjsua_get_pjsip_endpt())
        pjsua_cancel_timer(&data.durationTimer);
}

} // namespace tallux
