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
// PCMA first, PCMU second, every other codec off (from `audioCodecs`).
void applyCodecPriorities();

} // namespace tallux
