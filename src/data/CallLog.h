// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The call log: "call_log.db" in the data folder, its repository, and the
// hooks through which the call-log list follows what the call state writes.
// Window thread only.
#include "data/CallsRepository.h"

#include <QString>

#include <memory>

namespace SQLite {
class Database;
}

namespace tallux {

// What the call-log list does when the log changes under it; the list view
// implements it. Called on the window thread.
class CallLogListHooks {
public:
    virtual ~CallLogListHooks() = default;
    // A new entry was stored (its id set). The list shows it as its first row
    // when it matches the list's filter.
    virtual void entryInserted(const CallLogEntry& entry) = 0;
    // The row of entry.id shows the entry's number, name, type icon, duration
    // and info again.
    virtual void entryUpdated(const CallLogEntry& entry) = 0;
};

class CallLog {
public:
    // Opens "call_log.db" in `dataDir` (with trailing "/"), creates the table
    // and its unique Call-ID index, trims the log to its newest 1000 rows, and
    // when the log is empty moves the older log of the settings file into it.
    // A file that SQLite reports as corrupt or not a database is moved aside
    // and a fresh log started; `notice` then receives the text to show the
    // user once. Other failures raise SQLite::Exception.
    static std::unique_ptr<CallLog> open(const QString& dataDir, const QString& settingsFilePath,
                                         QString* notice = nullptr);
    ~CallLog();

    ICallsRepository& repository() { return *m_repository; }
    SQLite::Database& database() { return *m_database; }
    CallLogListHooks* listHooks() const { return m_list; }
    void setListHooks(CallLogListHooks* hooks) { m_list = hooks; }
    // Set once the user was told that a write failed: later ones are only logged.
    bool writeFailureReported() const { return m_writeFailureReported; }
    void setWriteFailureReported() { m_writeFailureReported = true; }

private:
    explicit CallLog(std::unique_ptr<SQLite::Database> database);

    std::unique_ptr<SQLite::Database> m_database;
    std::unique_ptr<CallsRepository> m_repository; // declared last: goes before the connection
    CallLogListHooks* m_list = nullptr;
    bool m_writeFailureReported = false;
};

// The process-wide call log, installed by its owner once opened; null before.
CallLog* callLog();
void setCallLog(CallLog* log);

} // namespace tallux
