// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The call log table behind one interface, so that views and tests need not
// know where rows live. Every failure raises SQLite::Exception.
// Window thread only.
#include "data/CallLogEntry.h"

#include <memory>
#include <vector>

namespace tallux {

class ICallsRepository {
public:
    virtual ~ICallsRepository() = default;
    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Stores a new row and gives its id.
    virtual int insert(const CallLogEntry& entry) = 0;
    // Rewrites the row with the entry's id.
    virtual void update(const CallLogEntry& entry) = 0;
    virtual void remove(int id) = 0;
    // One statement for all ids; meant for a non-empty list.
    virtual void removeMany(const std::vector<int>& ids) = 0;
    virtual void removeAll() = 0;
    virtual std::unique_ptr<CallLogEntry> findById(int id) = 0;
    virtual std::unique_ptr<CallLogEntry> findByCallId(const QString& callId) = 0;
    // Every row in ascending id order; at most `limit` rows unless it is 0.
    virtual std::vector<std::unique_ptr<CallLogEntry>> findAll(int limit = 0) = 0;
};

} // namespace tallux
