// SPDX-License-Identifier: GPL-2.0-or-later
// A call log CSV file the user imports, into a log kept in memory: the import
// checks each row, skips known Call-IDs and rolls back on the first bad row.
#include "FuzzInput.h"
#include "data/CallLogExchange.h"
#include "data/ICallsRepository.h"

#include <map>
#include <optional>

using namespace tallux;

namespace {

// The call log table's behaviour the import relies on, without SQLite: ids in
// insertion order, one transaction at a time, rollback restores the rows.
class MemoryCallsRepository : public ICallsRepository {
public:
    void beginTransaction() override {
        if (m_saved)
            std::abort(); // the import never nests transactions
        m_saved = Saved{m_rows, m_nextId};
    }
    void commit() override { m_saved.reset(); }
    void rollback() override {
        if (!m_saved)
            std::abort();
        m_rows = std::move(m_saved->rows);
        m_nextId = m_saved->nextId;
        m_saved.reset();
    }
    int insert(const CallLogEntry& entry) override {
        CallLogEntry row = entry;
        row.id = m_nextId++;
        m_rows[row.id] = row;
        return row.id;
    }
    void update(const CallLogEntry& entry) override { m_rows[entry.id] = entry; }
    void remove(int id) override { m_rows.erase(id); }
    void removeMany(const std::vector<int>& ids) override {
        for (int id : ids)
            m_rows.erase(id);
    }
    void removeAll() override { m_rows.clear(); }
    std::unique_ptr<CallLogEntry> findById(int id) override {
        const auto row = m_rows.find(id);
        return row == m_rows.end() ? nullptr : std::make_unique<CallLogEntry>(row->second);
    }
    std::unique_ptr<CallLogEntry> findByCallId(const QString& callId) override {
        for (const auto& [id, row] : m_rows) {
            if (row.callId == callId)
                return std::make_unique<CallLogEntry>(row);
        }
        return nullptr;
    }
    std::vector<std::unique_ptr<CallLogEntry>> findAll(int limit) override {
        std::vector<std::unique_ptr<CallLogEntry>> rows;
        for (const auto& [id, row] : m_rows) {
            if (limit != 0 && int(rows.size()) == limit)
                break;
            rows.push_back(std::make_unique<CallLogEntry>(row));
        }
        return rows;
    }
    bool inTransaction() const { return m_saved.has_value(); }
    std::size_t size() const { return m_rows.size(); }

private:
    struct Saved {
        std::map<int, CallLogEntry> rows;
        int nextId;
    };
    std::map<int, CallLogEntry> m_rows;
    int m_nextId = 1;
    std::optional<Saved> m_saved;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    static fuzz::ScratchFile scratch("calls.csv");
    MemoryCallsRepository repository;
    const CallLogImport result =
        importCallLogCsv(repository, scratch.write(fuzz::bytesOf(data, size)));
    if (repository.inTransaction())
        std::abort(); // every path ends its transaction
    if (!result.error.isEmpty() && repository.size() != 0)
        std::abort(); // a refused file adds nothing
    if (result.error.isEmpty() && repository.size() != std::size_t(result.added))
        std::abort();
    return 0;
}
