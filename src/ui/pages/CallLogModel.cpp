// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/pages/CallLogModel.h"

#include "app/Translate.h"
#include "data/ICallsRepository.h"
#include "ui/controls/Icons.h"

#include <algorithm>

namespace tallux {

namespace {

// Presents the call log as a table with two layers: m_all owns the entries in ascending id order,
// and m_rows points at those that pass the filter, in display order. A new filter or a reload
// rebuilds m_rows from m_all, while sorting rearranges the pointers alone. Single inserts, updates
// and removals are applied to both layers without a rebuild. Since m_rows borrows from m_all, an
// entry has to leave m_rows before it is destroyed.
constexpr const char* kTitles[kCallLogColumns] = {"Name", "Number", "Time", "Duration", "Info"};

} // namespace

CallLogModel::CallLogModel(QObject* parent)
    : QAbstractTableModel(parent), m_today(QDate::currentDate()) {}

void CallLogModel::reload(ICallsRepository& repository) {
    // The assignment destroys the old entries while m_rows still points at them, so refill() has
    // to follow at once.
    m_all = repository.findAll(0);
    refill();
}

void CallLogModel::setFilter(const QString& filter) {
    m_filter = filter;
    refill();
}

void CallLogModel::refill() {
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(m_all.size());
    // Walking backwards through ascending ids puts the newest entry first, which is the order
    // shown when no sort column is set.
    for (auto entry = m_all.rbegin(); entry != m_all.rend(); ++entry)
        if (callLogEntryMatches(**entry, m_filter))
            m_rows.push_back(entry->get());
    if (m_sortColumn >= 0)
        sortCallLogRows(m_rows, m_sortColumn, m_ascending);
    endResetModel();
}

void CallLogModel::sort(int column, Qt::SortOrder order) {
    m_sortColumn = column;
    m_ascending = order == Qt::AscendingOrder;
    if (column < 0)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, which carry the view's selection and current row, are tied to row
    // numbers. The entries behind them are noted before the sort and looked up again afterwards,
    // so that a selected call stays selected at its new row.
    const QModelIndexList before = persistentIndexList();
    std::vector<const CallLogEntry*> entries;
    for (const QModelIndex& index : before)
        entries.push_back(m_rows[size_t(index.row())]);
    sortCallLogRows(m_rows, column, m_ascending);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto found = std::find(m_rows.begin(), m_rows.end(), entries[size_t(i)]);
        after << index(int(found - m_rows.begin()), before[i].column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<std::unique_ptr<CallLogEntry>>::iterator CallLogModel::kept(int id) {
    // Ids only grow, so the kept log is ordered by them.
    auto found = std::lower_bound(
        m_all.begin(), m_all.end(), id,
        [](const std::unique_ptr<CallLogEntry>& entry, int value) { return entry->id < value; });
    // lower_bound stops at the first id that is not smaller: with ids 3, 5 and 9, a search for 6
    // lands on 9. The comparison turns that into end(), which callers take as not found.
    return found != m_all.end() && (*found)->id == id ? found : m_all.end();
}

void CallLogModel::entryInserted(const CallLogEntry& entry) {
    if (!m_all.empty() && m_all.back()->id >= entry.id) {
        // Out of order (never from the store): keep the order by a full look.
        m_all.push_back(std::make_unique<CallLogEntry>(entry));
        // Sorting moves the unique_ptrs, not the entries, so the pointers in m_rows stay valid
        // until refill() replaces them.
        std::sort(m_all.begin(), m_all.end(),
                  [](const auto& a, const auto& b) { return a->id < b->id; });
        refill();
        return;
    }
    m_all.push_back(std::make_unique<CallLogEntry>(entry));
    // An entry that fails the filter is still kept in m_all, so a later filter can bring it up
    // without reading the store.
    if (!callLogEntryMatches(entry, m_filter))
        return;
    beginInsertRows({}, 0, 0);
    // The new row goes on top whatever the sort column is; the next sort or refill puts it in its
    // sorted place.
    m_rows.insert(m_rows.begin(), m_all.back().get());
    endInsertRows();
}

void CallLogModel::entryUpdated(const CallLogEntry& entry) {
    const auto found = kept(entry.id);
    if (found == m_all.end())
        return;
    **found = entry;
    // The entry was overwritten in place, so the pointer in m_rows already sees the new values. A
    // row of -1 means the filter hides the entry and there is nothing to repaint.
    if (const int row = rowOf(entry.id); row >= 0)
        emit dataChanged(index(row, 0), index(row, kCallLogColumns - 1));
}

void CallLogModel::removeRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    // The id is copied first because it is needed to find the entry in m_all after the row is
    // gone. The entry itself is destroyed last, since views may still read the row while its
    // removal is announced.
    const int id = m_rows[size_t(row)]->id;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    if (const auto found = kept(id); found != m_all.end())
        m_all.erase(found);
}

const CallLogEntry* CallLogModel::entryAt(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)] : nullptr;
}

int CallLogModel::rowOf(int id) const {
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row]->id == id)
            return int(row);
    return -1;
}

void CallLogModel::setToday(const QDate& today) {
    if (today == m_today)
        return;
    m_today = today;
    // The day affects just the text of the Time column, so the other columns are not repainted.
    if (!m_rows.empty())
        emit dataChanged(index(0, kCallLogTime), index(rowCount() - 1, kCallLogTime),
                         {Qt::DisplayRole});
}

int CallLogModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CallLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kCallLogColumns;
}

QString CallLogModel::callLogRowSentence(const CallLogEntry& entry) const {
    static const char* const kTypes[] = {"Outgoing Call", "Incoming Call", "Missed Call",
                                         "Answered Elsewhere"};
    QStringList parts;
    for (int column = kCallLogName; column <= kCallLogDuration; ++column)
        if (const QString text = callLogCellText(entry, column, m_today); !text.isEmpty())
            parts << text;
    // The check comes before the type is used as an index into kTypes; an entry of another type
    // simply goes without this part.
    if (isCallType(int(entry.type)))
        parts << translate(QString::fromLatin1(kTypes[int(entry.type)]));
    if (const QString info = callLogCellText(entry, kCallLogInfo, m_today); !info.isEmpty())
        parts << info;
    return parts.join(QStringLiteral(", "));
}

QVariant CallLogModel::data(const QModelIndex& index, int role) const {
    const CallLogEntry* entry = entryAt(index.row());
    if (!entry)
        return {};
    if (role == Qt::DisplayRole)
        return callLogCellText(*entry, index.column(), m_today);
    // A screen reader reads the row from its first cell: one sentence.
    if (role == Qt::AccessibleTextRole && index.column() == kCallLogName)
        return callLogRowSentence(*entry);
    if (role == Qt::DecorationRole && index.column() == kCallLogName) {
        // A type that isCallType() rejects falls back to the first call icon, which keeps the icon
        // number in range. Type 2, a missed call in the order of kTypes, gives kIconCallTypeFirst
        // + 2.
        const int type = isCallType(int(entry->type)) ? int(entry->type) : 0;
        return programIcon(kIconCallTypeFirst + type);
    }
    return {};
}

QVariant CallLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kCallLogColumns)
        return {};
    return translate(QString::fromLatin1(kTitles[section]));
}

} // namespace tallux
