// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CallLogEntry.h"

namespace tallux {

// Holds the rules for a single call-log entry: the word for its type, the checks before it is
// stored and the match against a filter text.
QString callTypeWord(CallType type) {
    switch (type) {
    case CallType::Outgoing:
        return QStringLiteral("outgoing");
    case CallType::Incoming:
        return QStringLiteral("incoming");
    case CallType::Missed:
        return QStringLiteral("missed");
    default:
        return QStringLiteral("answered_elsewhere");
    }
}

bool validateCallLogEntry(const CallLogEntry& entry, QString* message) {
    // The text doubles as the verdict: an entry passes only while this stays empty, so a new check
    // must set a non-empty text to have effect.
    QString failure;
    if (entry.callId.isEmpty())
        failure = QStringLiteral("Call ID is empty");
    else if (!isCallType(int(entry.type)))
        failure = QStringLiteral("Invalid call type: %1").arg(int(entry.type));
    else if (entry.name.isEmpty())
        failure = QStringLiteral("Name is empty");
    else if (entry.number.isEmpty())
        failure = QStringLiteral("Phone number is empty");
    else if (entry.time <= 0)
        failure = QStringLiteral("Invalid timestamp: %1").arg(entry.time);
    else if (entry.duration < 0)
        failure = QStringLiteral("Invalid duration: %1").arg(entry.duration);
    if (message)
        *message = failure;
    return failure.isEmpty();
}

bool callLogEntryMatches(const CallLogEntry& entry, const QString& filter) {
    if (filter.isEmpty())
        return true;
    // The filter counts as typed, blanks included. "ANN" finds the name "Joanna", since both sides
    // are lowered.
    const QString needle = filter.toLower();
    return entry.name.toLower().contains(needle) || entry.number.toLower().contains(needle);
}

} // namespace tallux
