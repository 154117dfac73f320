#include "sip/DurationLimit.h"

#include "app/SettingsStore.h"
#include "sip/CallData.h"
#include "sip/Engine.h"
#include "sip/EngineLog.h"
#include "sip/MessageData.h"

namespace tallux {

namespace {

// The stack's timer thread: the call has lasted `autoHangUpTime` seconds.
void durationTimerFired(pj_timer_heap_t*, pj_timer_entry* entry) {
    if (entry->id == -1) {
        logError(QStringLiteral("Invalid call ID in timer callback"));
        return;
    }
    const int callId = entry->id;
    logInfo(QStringLiteral("Duration (%1 seconds) has been exceeded for call %2, disconnecting "
                           "the call")
                .arg(settingsStore().autoHangUpTime)
                .arg(callId));
    entry->id = -1;
    MessageData data;
    data.addHeader(QStringLiteral("Warning"),
                   QStringLiteral("399 localhost \"Call duration exceeded\""));
    pjsua_call_hangup(callId, 200, nullptr, data.get());
}

} // namespace

void armDurationTimer(CallData& data, int callId) {
    const WakeEngineOnReturn wake;
    {
        CallDataLock guard(data.lock);
        if (data.durationTimer.id != -1)
            return;
        pj_timer_entry_init(&data.durationTimer, callId, nullptr, durationTimerFired);
    }
    // Scheduled with the record unlocked: the timer heap is the stack's.
    pj_time_val delay{settingsStore().autoHangUpTime, 0};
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
