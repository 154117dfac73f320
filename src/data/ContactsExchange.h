// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The contacts' exchange with files: the CSV reader with its table of
// accepted column titles (also used for the remote directory's CSV answers),
// and the CSV and XML exports. File dialogs are the caller's. Any thread; no
// shared state.
#include "data/Contact.h"

#include <vector>

namespace tallux {

class CsvFile;

struct ContactsCsv {
    std::vector<ContactWithFields> records; // normalised, in row order
    QString error; // "Cannot open file" or "The received data cannot be recognized"
};

// Reads contacts from a CSV file whose first row names the columns. Every
// record starts with the directory flag `directoryMark`; records that
// normalizeContact refuses are dropped.
ContactsCsv readContactsCsv(const QString& path, bool directoryMark);
ContactsCsv readContactsCsv(CsvFile& file, bool directoryMark);

// Write these contacts in this order, through a temporary file that replaces
// the old one only when complete. False when the file cannot be written; the
// old file is then as it was, and the caller tells the user.
bool exportContactsCsv(const std::vector<const Contact*>& contacts, const QString& path);
bool exportContactsXml(const std::vector<const Contact*>& contacts, const QString& path);

} // namespace tallux
