// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CallLog.h"

#include "app/Translate.h"
#include "data/CallLogMigration.h"
#include "data/DamagedFile.h"
#include "data/Database.h"

#include <QFileInfo>

#include <SQLiteCpp/Database.h>

namespace tallux {

namespace {

// Opens the call log, prepares its table and starts afresh when the file is damaged. CallLog::open
// builds connection, table and repository in that order and returns the log to its owner. This
// pointer does not own the log: the owner installs it through setCallLog, and the destructor
// clears it.
CallLog* g_callLog = nullptr;

// Safe to repeat at each start, as existing tables and indexes stay. The inner SELECT of the trim
// finds the 1001st newest id: with ids 1 to 1003 that is 3, so rows 1 to 3 go and 1000 remain.
void prepareTable(SQLite::Database& database) {
    database.exec("CREATE TABLE IF NOT EXISTS call_log (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  "callId TEXT NOT NULL,number TEXT NOT NULL,name TEXT NOT NULL,type INTEGER,"
                  "time INTEGER,duration INTEGER,info TEXT NOT NULL);");
    database.exec(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_call_log_callId_unique ON call_log(callId);");
    // The size limit holds only from one start to the next.
    database.exec("DELETE FROM call_log        WHERE(SELECT COUNT(*) FROM call_log) > 1000        "
                  "AND id <= (            SELECT id FROM call_log            ORDER BY id DESC    "
                  "        LIMIT 1 OFFSET 1000            );");
}

} // namespace

CallLog::CallLog(std::unique_ptr<SQLite::Database> database)
    : m_database(std::move(database)),
      m_repository(std::make_unique<CallsRepository>(*m_database)) {}

CallLog::~CallLog() {
    if (g_callLog == this)
        g_callLog = nullptr;
}

std::unique_ptr<CallLog> CallLog::open(const QString& dataDir, const QString& settingsFilePath,
                                       QString* notice) {
    if (notice)
        notice->clear();
    const QString path = dataDir + QStringLiteral("call_log.db");
    auto openLog = [&] {
        auto database = openDatabase(path);
        prepareTable(*database);
        std::unique_ptr<CallLog> log(new CallLog(std::move(database)));
        if (log->repository().findAll(1).empty())
            migrateLegacyCalls(log->repository(), settingsFilePath);
        return log;
    };
    try {
        return openLog();
    } catch (const SQLite::Exception& error) {
        if (!isDamagedDatabase(error))
            throw;
        QStringList companions;
        for (const char* ending : kDatabaseCompanions)
            companions << QString::fromLatin1(ending);
        // The exception has already unwound openLog and destroyed its connection, so this process
        // no longer holds the file open through it while it is moved.
        const QString kept = moveAside(path, companions);
        if (kept.isEmpty())
            throw;
        if (notice)
            *notice = translate(QStringLiteral("The call log could not be read. It was kept as "
                                               "\"%1\" and a new call log was started."))
                          .arg(QFileInfo(kept).fileName());
    }
    // Outside the try block, so a second failure reaches the caller instead of moving files again.
    // The new log is empty, so the older calls are migrated into it.
    return openLog();
}

CallLog* callLog() {
    return g_callLog;
}

void setCallLog(CallLog* log) {
    g_callLog = log;
}

} // namespace tallux
