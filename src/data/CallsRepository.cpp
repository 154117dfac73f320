// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CallsRepository.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

namespace tallux {

namespace {

// Maps call log entries to rows of the call_log table and back, with text crossing as UTF-8. The
// frequent statements live in members and are fetched through prepared, then guarded by
// ResetOnExit, so each use leaves them ready for the next; the rarer ones are built locally and
// end with their scope. Transactions are plain commands on the shared connection, so whatever else
// runs on it between beginTransaction and commit or rollback belongs to the same transaction.
// Database errors pass to the caller as exceptions.
std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

QString text(const SQLite::Column& column) {
    return QString::fromStdString(column.getString());
}

std::unique_ptr<CallLogEntry> entryFromRow(SQLite::Statement& row) {
    auto entry = std::make_unique<CallLogEntry>();
    // Columns are looked up by name, so the order in which SELECT * delivers them does not matter,
    // but renaming one in the table breaks the reading.
    entry->id = row.getColumn("id").getInt();
    entry->callId = text(row.getColumn("callId"));
    entry->number = text(row.getColumn("number"));
    entry->name = text(row.getColumn("name"));
    entry->type = CallType(row.getColumn("type").getInt());
    entry->time = row.getColumn("time").getInt64();
    entry->duration = row.getColumn("duration").getInt();
    entry->info = text(row.getColumn("info"));
    return entry;
}

// Binds positions 1 to 7, shared by insert and update.
void bindFields(SQLite::Statement& statement, const CallLogEntry& entry) {
    statement.bind(1, utf8(entry.callId));
    statement.bind(2, utf8(entry.number));
    statement.bind(3, utf8(entry.name));
    statement.bind(4, int(entry.type));
    statement.bind(5, static_cast<int64_t>(entry.time));
    statement.bind(6, entry.duration);
    statement.bind(7, utf8(entry.info));
}

// Leaves a kept statement reset however its use ends: a statement left
// stepping would hold the database's read snapshot.
struct ResetOnExit {
    SQLite::Statement& statement;
    ~ResetOnExit() {
        try {
            statement.reset();
        } catch (const SQLite::Exception&) {
            // The step's own error was thrown already.
        }
    }
};

} // namespace

CallsRepository::CallsRepository(SQLite::Database& database) : m_database(database) {}

CallsRepository::~CallsRepository() = default;

SQLite::Statement& CallsRepository::prepared(std::unique_ptr<SQLite::Statement>& kept,
                                             const char* sql) {
    // The text is used on the first call only, so a given member must always come with the same
    // SQL. clearBindings does not reset a statement; this relies on ResetOnExit having done so,
    // since SQLite refuses to bind to one that is still stepping.
    if (!kept)
        kept = std::make_unique<SQLite::Statement>(m_database, sql);
    else
        kept->clearBindings();
    return *kept;
}

void CallsRepository::beginTransaction() {
    m_database.exec("BEGIN TRANSACTION;");
}

void CallsRepository::commit() {
    m_database.exec("COMMIT;");
}

void CallsRepository::rollback() {
    m_database.exec("ROLLBACK;");
}

int CallsRepository::insert(const CallLogEntry& entry) {
    SQLite::Statement& statement =
        prepared(m_insert, "INSERT INTO call_log (callId, number, name, type, time, duration, "
                           "info) VALUES (?, ?, ?, ?, ?, ?, ?);");
    ResetOnExit reset{statement};
    bindFields(statement, entry);
    statement.exec();
    // SQLite keeps this value per connection, so it must be read before another insert runs on the
    // same one.
    return int(m_database.getLastInsertRowid());
}

void CallsRepository::update(const CallLogEntry& entry) {
    SQLite::Statement& statement =
        prepared(m_update, "UPDATE call_log SET callId=?, number=?, name=?, type=?, time=?, "
                           "duration=?, info=? WHERE id=?;");
    ResetOnExit reset{statement};
    bindFields(statement, entry);
    // The id follows the seven shared fields, as the WHERE clause comes last in the text.
    statement.bind(8, entry.id);
    statement.exec();
}

void CallsRepository::remove(int id) {
    SQLite::Statement statement(m_database, "DELETE FROM call_log WHERE id=?;");
    statement.bind(1, id);
    statement.exec();
}

void CallsRepository::removeMany(const std::vector<int>& ids) {
    // Only integers reach the statement text.
    std::string sql = "DELETE FROM call_log WHERE id IN (";
    // Ids 3 and 7 give "IN (3,7)". With no ids the text is "IN ()", which SQLite accepts and which
    // matches no row.
    for (size_t n = 0; n < ids.size(); ++n) {
        if (n > 0)
            sql += ',';
        sql += std::to_string(ids[n]);
    }
    sql += ");";
    m_database.exec(sql);
}

void CallsRepository::removeAll() {
    m_database.exec("DELETE FROM call_log;");
}

std::unique_ptr<CallLogEntry> CallsRepository::findById(int id) {
    SQLite::Statement statement(m_database, "SELECT * FROM call_log WHERE id=?;");
    statement.bind(1, id);
    return statement.executeStep() ? entryFromRow(statement) : nullptr;
}

std::unique_ptr<CallLogEntry> CallsRepository::findByCallId(const QString& callId) {
    SQLite::Statement& statement =
        prepared(m_findByCallId, "SELECT * FROM call_log WHERE callId=?;");
    ResetOnExit reset{statement};
    statement.bind(1, utf8(callId));
    // One step is enough, as only the first match is wanted. The entry copies its texts out of the
    // row before the guard resets the statement, which would invalidate them.
    return statement.executeStep() ? entryFromRow(statement) : nullptr;
}

std::vector<std::unique_ptr<CallLogEntry>> CallsRepository::findAll(int limit) {
    // Without the order SQLite may return rows in any order it finds cheap.
    std::string sql = "SELECT * FROM call_log ORDER BY id";
    // A limit of 0 means all rows; otherwise the rows with the lowest ids are kept, not the latest
    // ones.
    if (limit != 0)
        sql += " LIMIT " + std::to_string(limit);
    sql += ';';
    SQLite::Statement statement(m_database, sql);
    std::vector<std::unique_ptr<CallLogEntry>> entries;
    while (statement.executeStep())
        entries.push_back(entryFromRow(statement));
    return entries;
}

} // namespace tallux
