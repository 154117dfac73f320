#pragma once
#include <atomic>

namespace tallux {

// True while the SIP stack runs. Read by every thread before it touches the
// stack or the main window.
extern std::atomic<bool> engineStarted;

// Window thread only. Start and stop the SIP stack.
bool startEngineWithRetry();
void stopEngine();

} // namespace tallux
