// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The stack's call-state and media-state reports turned into what the user
// sees and what is recorded: tab history, status line, call log, event
// actions, hold texts and the end of a call. The stack's side (callbacks) is
// CallStateReports, the window's side CallStateHandler, CallMedia and CallEnd.
#include "sip/CallEvents.h"

namespace tallux {

// Stack thread: the pjsua callbacks.
void onCallStateCallback(pjsua_call_id callId, pjsip_event* event);
void onCallMediaStateCallback(pjsua_call_id callId);

// Window thread: the handlers of the reports.
void onCallState(const CallReport& report);
void onCallMediaState(const CallReport& report);
void finishCall(const CallInfo& info, CallData& data);

// The text at the end of a call (before "Declined"/"Missed Call" apply).
QString callEndText(const CallInfo& info, const QString& endReason, bool* answeredElsewhere);

} // namespace tallux
