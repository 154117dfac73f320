// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One row of the call log and the codes of its call types.
#include "app/CallType.h"

#include <QString>

namespace tallux {

struct CallLogEntry {
    int id = 0;     // row id given by the table; 0 until stored
    QString callId; // SIP Call-ID; unique over the table
    QString number; // the remote party as shown to the user
    QString name;
    CallType type = CallType::Outgoing;
    qint64 time = 0;  // start, seconds since 1970 UTC
    int duration = 0; // talk time in seconds; 0 when not answered
    QString info;     // how the call ended; empty when none

    bool operator==(const CallLogEntry&) const = default;
};

// The word of the exchange formats: "outgoing", "incoming", "missed", and
// "answered_elsewhere" for 3 and any other value.
QString callTypeWord(CallType type);

// Checks the rules that keep an entry out of the table's constraints, in
// order, stopping at the first that fails. `message`, when given, receives its
// text, or becomes empty when all pass.
bool validateCallLogEntry(const CallLogEntry& entry, QString* message = nullptr);

// The list and export filter: name or number contains the text, in lower case.
bool callLogEntryMatches(const CallLogEntry& entry, const QString& filter);

} // namespace tallux
