// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The call log's exchange with files: export to CSV or XML, import from CSV.
// File dialogs are the caller's. Window thread only (the repository's rule).
#include <QString>

namespace tallux {

class ICallsRepository;

// Time texts of the exports: UTC "2023-11-14T22:13:20Z", local
// "2023-11-14 23:13:20".
QString callLogUtcTime(qint64 time);
QString callLogLocalTime(qint64 time);

// Write the entries matching `filter` (as the list filters) oldest first,
// through a temporary file that replaces the old one only when complete.
// False when the file cannot be written; the old file is then as it was, and
// the caller tells the user.
bool exportCallLogCsv(ICallsRepository& repository, const QString& filter, const QString& path);
bool exportCallLogXml(ICallsRepository& repository, const QString& filter, const QString& path);

struct CallLogImport {
    bool opened = false; // false: the file could not be opened, nothing happened
    int added = 0;
    int skipped = 0; // rows whose Call-ID the log already had
    QString error;   // the text to show; empty on success. Nothing was added then.
};

// Reads a CSV file with the columns "ID", "Type", "Name", "Number",
// "Timestamp" (required) and "Duration", "Info" inside one transaction. Type
// is the word of the exports or a number; Timestamp has 64 bits. The
// first invalid row stops the import and rolls it all back. SQLite failures
// roll back too and raise SQLite::Exception.
CallLogImport importCallLogCsv(ICallsRepository& repository, const QString& path);

} // namespace tallux
