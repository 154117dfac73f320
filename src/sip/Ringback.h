// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The local ringback of outgoing calls: "ringing.wav" while a call rings
// without early media, replayed every 4.5 s. Window thread only.
#include "sip/CallInfo.h"

namespace tallux {

// A call report: the call joins or leaves the calls that hear the ringback.
void updateRingback(const CallInfo& info);
// Stops the ringback and forgets its calls (the engine stops).
void stopRingback();
// The repeat timer's handler.
void onRingbackTimer();

} // namespace tallux
