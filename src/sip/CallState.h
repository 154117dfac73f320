#pragma once
// The stack's call-state and media-state reports turned into what the user
// sees and what is recorded: tab history, status line, ringback, call log,
// event actions, hold texts, the end of a call, and the quality estimate.
#include "sip/CallEvents.h"

#include <optional>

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

// Mean opinion score (about 1 to 4.4) from the receive statistics since the
// last estimate; nullopt when the call has no media statistics.
std::optional<double> estimateCallQuality(CallData& data);
// The score's formula: packets and losses since the last estimate, round-trip
// time and jitter in microseconds.
double qualityScore(unsigned newPackets, unsigned newLost, unsigned rttMicros,
                    unsigned jitterMicros);

// Stops the local ringback and forgets its calls (the engine stops).
void stopRingback();

} // namespace tallux
