// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the call state writes the call log: one row per SIP Call-ID, added when
// the call is first reported and updated by later reports.
// Window thread only: the call state hands its data over from the stack
// threads by a posted event before calling in.
#include "app/CallType.h"

#include <QString>

namespace tallux {

struct AccountRecord;
class CallLog;

// The number the log shows for a remote SIP address: its user less the
// account's dialing prefix, with "@host" and the parameters when there are
// parameters or the host is not the account's domain; the host and parameters
// when there is no user; any extra part last.
QString callLogNumber(const QString& remoteUri, const AccountRecord& account);

// Adds the call's row, or updates the number, name and type of the row with
// this Call-ID (never its time). Rows failing validateCallLogEntry are not
// written. `now`: seconds since 1970 UTC, the time of a new row.
void recordCall(CallLog& log, const AccountRecord& account, const QString& remoteUri,
                const QString& name, CallType type, const QString& callId, qint64 now);
// Set the duration or the info text of the row with this Call-ID; unknown
// Call-IDs are ignored.
void setCallDuration(CallLog& log, int seconds, const QString& callId);
void setCallInfo(CallLog& log, const QString& text, const QString& callId);
// Both at once, as a call ends: one write, where two would wait for the disk twice.
void setCallEnd(CallLog& log, int seconds, const QString& text, const QString& callId);

// The same on the process-wide log with the active account and the current
// time; nothing happens while the log is not open. These are what the call
// handling reaches during calls, so a database failure (a full disk, a lock
// held too long, damage found late) stops here: it is logged, the call goes
// on, and the result is the text to show the user, given for the first
// failure only (empty otherwise).
QString recordCall(const QString& remoteUri, const QString& name, CallType type,
                   const QString& callId);
QString setCallDuration(int seconds, const QString& callId);
QString setCallInfo(const QString& text, const QString& callId);
QString setCallEnd(int seconds, const QString& text, const QString& callId);

} // namespace tallux
