// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Ringback.h"

#include "sip/CallTimers.h"
#include "sip/CallUi.h"

#include <algorithm>
#include <vector>

namespace tallux {

namespace {
std::vector<int> g_ringback; // outgoing calls that hear the local ringback
} // namespace

void updateRingback(const CallInfo& info) {
    if (info.role != PJSIP_ROLE_UAC)
        return;
    const bool wasEmpty = g_ringback.empty();
    auto it = std::find(g_ringback.begin(), g_ringback.end(), info.id);
    if (info.lastStatus == 180 && info.media.empty() &&
        info.state != PJSIP_INV_STATE_DISCONNECTED) {
        if (it == g_ringback.end())
            g_ringback.push_back(info.id);
        if (wasEmpty) {
            callUi().playSound(kRingbackSound, false);
            callTimers().ringback.start();
        }
        return;
    }
    if (it != g_ringback.end()) {
        g_ringback.erase(it);
        if (g_ringback.empty()) {
            callTimers().ringback.stop();
            callUi().stopSound();
        }
    }
}

void onRingbackTimer() {
    callUi().playSound(kRingbackSound, false);
}

void stopRingback() {
    g_ringback.clear();
    callTimers().ringback.stop();
}

} // namespace tallux
