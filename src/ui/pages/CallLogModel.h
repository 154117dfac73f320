// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The rows of the call-log list: the whole log kept in memory as the store
// has it (oldest first), and the entries that match the filter, newest on
// top, in the current sort. The store's hooks keep it in step with calls.
// Window thread only.
#include "data/CallLogEntry.h"
#include "data/CallLogListRules.h"

#include <QAbstractTableModel>
#include <QDate>

#include <memory>
#include <vector>

namespace tallux {

class ICallsRepository;

class CallLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CallLogModel(QObject* parent = nullptr);

    // Reads every entry of the store again, then refills.
    void reload(ICallsRepository& repository);
    // The entries that match the filter, newest first, then sorted.
    void setFilter(const QString& filter);
    QString filter() const { return m_filter; }
    // -1: no sort column (the newest stay on top).
    int sortColumn() const { return m_sortColumn; }
    bool ascending() const { return m_ascending; }

    // The store added an entry: it is kept, and shown on top when it matches.
    void entryInserted(const CallLogEntry& entry);
    // The store changed an entry: its row shows it again.
    void entryUpdated(const CallLogEntry& entry);
    // Takes rows out of the list and the kept log (the store removed them).
    void removeRow(int row);

    const CallLogEntry* entryAt(int row) const;
    int rowOf(int id) const;
    // The day the Time cells are formatted for; a change re-formats them.
    QDate today() const { return m_today; }
    void setToday(const QDate& today);
    qsizetype keptCount() const { return qsizetype(m_all.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The row as a screen reader reads it: name, number, time, duration,
    // the kind of call and its information, those that are not empty.
    QString callLogRowSentence(const CallLogEntry& entry) const;

private:
    void refill();
    std::vector<std::unique_ptr<CallLogEntry>>::iterator kept(int id);

    std::vector<std::unique_ptr<CallLogEntry>> m_all; // ascending id
    std::vector<const CallLogEntry*> m_rows;
    QString m_filter;
    int m_sortColumn = -1;
    bool m_ascending = true;
    QDate m_today;
};

} // namespace tallux
