#include "sip/Engine.h"

#include <pjlib.h>

namespace tallux {

std::atomic<bool> engineStarted{false};

// The stack itself is configured by the engine start-up; until then starting
// only checks that pjlib is there and marks the engine as running.
bool startEngineWithRetry() {
    if (pj_init() != PJ_SUCCESS)
        return false;
    engineStarted = true;
    return true;
}

void stopEngine() {
    if (!engineStarted.exchange(false))
        return;
    pj_shutdown();
}

} // namespace tallux
