// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What happens to a new incoming INVITE: refused (duplicate, over a limit,
// denied, Do Not Disturb), forwarded, auto-answered after a delay, or rung.
#include "sip/CallEvents.h"

namespace tallux {

// Stack thread: the pjsua callback; refusals are sent at once.
void onIncomingCallCallback(pjsua_acc_id accountId, pjsua_call_id callId, pjsip_rx_data* rdata);

// Window thread: the ringing (or forwarding, or answering) half.
void onIncomingCall(const CallReport& report);
// Window thread: opens the incoming-call window of the call.
void showIncoming(int callId);

// A single forward pass over the text, without backtracking: "*" takes any
// characters up to the next matching pattern character, "^" makes the next
// pattern character optional, "?" matches any one character.
bool matchNumberPattern(const QString& pattern, const QString& text);

// The auto-answer decision for the given settings and INVITE headers
// (nullopt: absent); `delay` receives the delay in seconds.
bool autoAnswerChosen(const QString& mode, bool aaButton, const std::optional<QString>& xAutoAnswer,
                      const std::optional<QString>& callInfo, int defaultDelay, int* delay);
// The auto-answer number filter: ";" or "|" separated patterns against the caller.
bool autoAnswerNumberMatches(const QString& filter, const QString& callerUser);

} // namespace tallux
