// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the call-log list shows and orders its rows: the Time and Duration
// cells, and sorting by a column. Pure functions; window thread (the
// locale's formats are the window's).
#include "data/CallLogEntry.h"

#include <QDate>

#include <vector>

namespace tallux {

enum CallLogColumn : int {
    kCallLogName = 0,
    kCallLogNumber = 1,
    kCallLogTime = 2,
    kCallLogDuration = 3,
    kCallLogInfo = 4,
    kCallLogColumns = 5,
};

// Empty for 0 seconds, "1:05" below an hour, "1:02:05" from an hour on.
QString callDurationText(int seconds);
// The call's local time: the time of day alone when its day is `today`,
// else the date and the time (both in the locale's short form, with seconds).
QString callTimeText(qint64 time, const QDate& today);

// The text of a cell as the list shows it.
QString callLogCellText(const CallLogEntry& entry, int column, const QDate& today);

// Sorts rows by a column: Time and Duration as numbers, the others by their
// text code unit by code unit; rows that compare equal go by name,
// ascending, whatever the direction.
void sortCallLogRows(std::vector<const CallLogEntry*>& rows, int column, bool ascending);

} // namespace tallux
