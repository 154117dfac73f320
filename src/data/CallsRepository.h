#pragma once
// The call log repository over a connection it does not own; the connection
// must outlive it. Window thread only.
#include "data/ICallsRepository.h"

namespace SQLite {
class Database;
}

namespace tallux {

class CallsRepository : public ICallsRepository {
public:
    explicit CallsRepository(SQLite::Database& database) : m_database(database) {}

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
    SQLite::Database& m_database;
};

} // namespace tallux
