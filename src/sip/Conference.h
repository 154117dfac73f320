// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The local conference: calls merged in the conference bridge hear each
// other; members share one recorder.

namespace tallux {

struct CallData;

// Window thread: the call window's conference commands on the current call.
void mergeCall(int otherCallId);
void mergeAll();
void separateCall();
void separateAll();
void disconnectFromConference();

// Any thread (the media-state callback): connects a member's media to the
// other members, or disconnects it; `keepFlag` leaves it a member (held).
// Never called with a record locked.
void joinConference(int callId);
void leaveConference(int callId, CallData* data, bool keepFlag);

} // namespace tallux
