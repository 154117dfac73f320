// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/Database.h"

#include "platform/PrivateFiles.h"

#include <sqlite3.h>

namespace tallux {

std::unique_ptr<SQLite::Database> openDatabase(const QString& path) {
    // SQLite gives its journals the database file's mode. A failure here
    // shows in the open below.
    makePrivateFile(path);
    auto database = std::make_unique<SQLite::Database>(
        path.toUtf8().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database->exec("PRAGMA busy_timeout=5000;");
    // A write-ahead log, synced at its checkpoints: a change is one append,
    // where the rollback journal takes a file made, synced twice and deleted
    // each time (every call writes the call log twice, on the window thread).
    // A crash of the program loses nothing; a power cut may lose the last
    // changes, never the file. Where the file system cannot share the log's
    // index, the journal stays.
    database->exec("PRAGMA journal_mode=WAL;");
    database->exec("PRAGMA synchronous=NORMAL;");
    return database;
}

bool isDamagedDatabase(const SQLite::Exception& error) {
    const int code = error.getErrorCode() & 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

} // namespace tallux
