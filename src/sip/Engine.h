// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Starting and stopping the SIP stack. Window thread only.
#include "sip/EngineState.h"

namespace tallux {

// Repeats startEngine until it works or the user gives up (then the program exits).
bool startEngineWithRetry();
// One attempt; engineStarted stays false when it fails.
bool startEngine();
// How long the stop waits for the server to confirm the unregistration and
// unpublication (a challenge answered included): at exit, and before sleep,
// where the calls' ending has had its second already.
inline constexpr int kUnregisterWaitMs = 2000;
inline constexpr int kUnregisterBeforeSleepMs = 1000;
// Orderly shutdown: calls end (at most 1 s), the account leaves the server
// (at most `unregisterWaitMs`); always resets the transport ids.
void stopEngine(int unregisterWaitMs = kUnregisterWaitMs);
// Ends the event thread's wait so that it sees what another thread just
// asked of the stack (a request sent, a timer scheduled). Any thread.
void wakeEngine();
// Wakes the event thread only when a timer of the stack, perhaps armed by
// this thread, is due before the moment the event thread means to wake.
// The window thread calls it before it sleeps. Any thread.
void wakeEngineForTimers();
// Wakes the event thread when the operation it guards returns.
struct WakeEngineOnReturn {
    WakeEngineOnReturn() = default;
    WakeEngineOnReturn(const WakeEngineOnReturn&) = delete;
    WakeEngineOnReturn& operator=(const WakeEngineOnReturn&) = delete;
    ~WakeEngineOnReturn() { wakeEngine(); }
};

} // namespace tallux
