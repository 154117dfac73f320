// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Ending calls: declining a ringing call, hanging up one call, the End
// command (with the other members of a conference), and the calls that a
// rule picks (all, ringing incoming, outgoing). Window thread only.
#include <QString>

namespace tallux {

// 486 with the reason as its phrase, when not empty.
void declineCall(int callId, const QString& reason);
// The incoming-call window's Decline: refused busy, logged "Declined", and a
// re-sent INVITE of the same call is refused too.
void declineIncomingCall(int callId);
bool hangupCall(int callId);
// The End command: marks the call ended by the user; a confirmed call in the
// conference takes the other members with it.
void endCall(int callId);
// Every call but ringing incoming ones (and, with keepHeld, calls held here).
bool hangupAll(bool keepHeld);
bool hangupIncoming();
// Outgoing calls not yet confirmed.
void hangupOutgoing();

} // namespace tallux
