#pragma once
// Starting and stopping the SIP stack. Window thread only.
#include "sip/EngineState.h"

namespace tallux {

// Repeats startEngine until it works or the user gives up (then the program exits).
bool startEngineWithRetry();
// One attempt; engineStarted stays false when it fails.
bool startEngine();
// Orderly shutdown; always resets the transport ids.
void stopEngine();
// Ends the event thread's wait so that it sees what another thread just
// asked of the stack (a request sent, a timer scheduled). Any thread.
void wakeEngine();
// Wakes the event thread when the operation it guards returns.
struct WakeEngineOnReturn {
    WakeEngineOnReturn() = default;
    WakeEngineOnReturn(const WakeEngineOnReturn&) = delete;
    WakeEngineOnReturn& operator=(const WakeEngineOnReturn&) = delete;
    ~WakeEngineOnReturn() { wakeEngine(); }
};

} // namespace tallux
