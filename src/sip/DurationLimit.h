// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The call-duration limit (`autoHangUpTime`): a timer of the stack armed when
// a call is confirmed; when it fires the call ends with a BYE that carries a
// Warning header. Any thread; never called with the record locked.

namespace tallux {

struct CallData;

// `seconds`: the limit as the stack's copy of the settings holds it.
void armDurationTimer(CallData& data, int callId, int seconds);
// Also while the stack stops (its reports of the last calls).
void cancelDurationTimer(CallData& data);

} // namespace tallux
