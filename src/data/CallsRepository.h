// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The call log repository over a connection it does not own; the connection
// must outlive it. The statements every call runs (insert, update, the look-up
// by Call-ID) are prepared once and kept. Window thread only.
#include "data/ICallsRepository.h"

#include <memory>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace tallux {

class CallsRepository : public ICallsRepository {
public:
    explicit CallsRepository(SQLite::Database& database);
    ~CallsRepository() override;

    void beginTransaction() override;
    void commit() override;
    void rollback() override;
    int insert(const CallLogEntry& entry) override;
    void update(const CallLogEntry& entry) override;
    void remove(int id) override;
    void removeMany(const std::vector<int>& ids) override;
    void removeAll() override;
    std::unique_ptr<CallLogEntry> findById(int id) override;
    std::unique_ptr<CallLogEntry> findByCallId(const QString& callId) override;
    std::vector<std::unique_ptr<CallLogEntry>> findAll(int limit = 0) override;

private:
    // `kept`, prepared from `sql` on first use, reset and without bindings.
    SQLite::Statement& prepared(std::unique_ptr<SQLite::Statement>& kept, const char* sql);

    SQLite::Database& m_database;
    std::unique_ptr<SQLite::Statement> m_insert;
    std::unique_ptr<SQLite::Statement> m_update;
    std::unique_ptr<SQLite::Statement> m_findByCallId;
};

} // namespace tallux
