// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Opening the program's SQLite databases. Window thread only.
#include <QString>

#include <SQLiteCpp/Database.h>

#include <memory>

namespace tallux {

// Opens (creating when absent) the database file for reading and writing and
// waits up to 5000 ms for a lock held by another connection before an
// operation fails. The file is open to its owner alone, and so are the
// journals SQLite makes beside it. Raises SQLite::Exception.
std::unique_ptr<SQLite::Database> openDatabase(const QString& path);

// True for the failures that mean the file itself is damaged or not a
// database at all, as opposed to locks, full disks and missing folders.
bool isDamagedDatabase(const SQLite::Exception& error);

// The files SQLite keeps beside a database, named by these endings: what a
// copy of the database needs to be read as it was.
inline constexpr const char* kDatabaseCompanions[] = {"-journal", "-wal", "-shm"};

} // namespace tallux
