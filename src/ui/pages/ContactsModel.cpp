// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/pages/ContactsModel.h"

#include "app/Translate.h"
#include "data/ContactsStore.h"
#include "data/DirectoryAnswer.h"
#include "ui/controls/Icons.h"

namespace tallux {

namespace {

// Shows the store's contacts as table rows without owning them. m_rows holds the pointers in
// display order and m_rowOf maps a contact back to its row, so both must change together. A
// removed contact leaves a null in m_rows until compact() takes it out, and code that needs a
// gapless list compacts first. One timer drives the blinking for the whole list and stops itself
// when no shown contact rings.
constexpr const char* kTitles[kContactsColumns] = {"Name", "Number", "Info"};
constexpr int kBlinkMs = 500;

} // namespace

ContactsModel::ContactsModel(ContactsStore& store, QObject* parent)
    : QAbstractTableModel(parent), m_store(store) {
    m_blink.setInterval(kBlinkMs);
    connect(&m_blink, &QTimer::timeout, this, &ContactsModel::blinkOnce);
}

void ContactsModel::setFilter(const QString& filter) {
    m_filter = filter;
    refill();
}

void ContactsModel::refill() {
    beginResetModel();
    m_rows.clear();
    // The rows are rebuilt from the store, so gaps left by earlier removals are gone.
    m_holes = false;
    m_rows.reserve(m_store.contacts().size());
    for (const auto& contact : m_store.contacts())
        if (contactMatches(*contact, m_filter))
            m_rows.push_back(contact.get());
    if (m_sortColumn >= 0)
        sortContactRows(m_rows, m_sortColumn, m_ascending);
    indexRows();
    endResetModel();
}

// Must run after rows have moved, or rowOf() would return old positions. It expects a list without
// nulls, which its callers ensure by compacting or rebuilding first.
void ContactsModel::indexRows() {
    m_rowOf.clear();
    m_rowOf.reserve(qsizetype(m_rows.size()));
    for (size_t row = 0; row < m_rows.size(); ++row)
        m_rowOf.insert(m_rows[row], int(row));
}

// Rows of removed contacts are emptied at once and taken out here, so that a
// merge removing thousands does not move the list thousands of times.
void ContactsModel::compact() {
    // Several removals queue several calls; the first one clears the gaps and the others end here.
    if (!m_holes)
        return;
    beginResetModel();
    std::erase(m_rows, nullptr);
    m_holes = false;
    indexRows();
    endResetModel();
}

void ContactsModel::sort(int column, Qt::SortOrder order) {
    m_sortColumn = column;
    m_ascending = order == Qt::AscendingOrder;
    resort();
}

void ContactsModel::resort() {
    // Gaps have to go before the sort, which reads the contacts behind the pointers.
    compact();
    if (m_sortColumn < 0)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Views keep selected rows as persistent indexes. The contact behind each one is remembered,
    // and after the sort m_rowOf gives its new row without a search through the list.
    const QModelIndexList before = persistentIndexList();
    std::vector<const Contact*> contacts;
    contacts.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        contacts.push_back(m_rows[size_t(index.row())]);
    sortContactRows(m_rows, m_sortColumn, m_ascending);
    indexRows();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(m_rowOf.value(contacts[size_t(i)], 0), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Compacting first spares callers the null check, but it can reset the model, so row numbers and
// indexes obtained earlier may no longer hold.
const std::vector<Contact*>& ContactsModel::rows() {
    compact();
    return m_rows;
}

// Null means either a row out of range or a contact removed but not yet compacted, so callers have
// to check the result.
Contact* ContactsModel::contactAt(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)] : nullptr;
}

int ContactsModel::rowOf(const Contact* contact) const {
    return m_rowOf.value(contact, -1);
}

void ContactsModel::contactAdded(Contact& contact) {
    // Without gaps, the new contact's row number stays right, as no later compaction has to shift
    // it for earlier removals.
    compact();
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.push_back(&contact);
    // The map entry must exist before startBlinkingFor(), which ignores a contact that has no row.
    m_rowOf.insert(&contact, row);
    endInsertRows();
    startBlinkingFor(contact);
}

void ContactsModel::contactChanged(Contact& contact) {
    if (const int row = rowOf(&contact); row >= 0)
        updateRow(row);
    startBlinkingFor(contact);
}

void ContactsModel::contactRemoved(Contact& contact) {
    const int row = rowOf(&contact);
    if (row < 0)
        return;
    // Emptying the slot drops the pointer at once, so data() returns nothing for the row instead
    // of reading a removed contact. The other rows keep their numbers, so m_rowOf stays right for
    // them.
    m_rows[size_t(row)] = nullptr;
    m_rowOf.remove(&contact);
    m_holes = true;
    // A zero timer fires once control returns to the event loop, so removals made in one go share
    // a single compaction.
    QTimer::singleShot(0, this, &ContactsModel::compact);
}

void ContactsModel::updateRow(int row) {
    emit dataChanged(index(row, 0), index(row, kContactsColumns - 1));
}

void ContactsModel::startBlinkingFor(const Contact& contact) {
    // A running timer picks up the new ringing contact at its next tick; starting it again would
    // delay the others' blinking.
    if (!contact.ringing || m_blink.isActive() || rowOf(&contact) < 0)
        return;
    m_blink.start();
    // Shows the blink frame immediately rather than after the first 500 ms.
    blinkOnce();
}

void ContactsModel::blinkOnce() {
    m_phase = !m_phase;
    bool anyRinging = false;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        // A tick can fall between a removal and its compaction, so empty slots are skipped.
        if (m_rows[row] && m_rows[row]->ringing) {
            anyRinging = true;
            emit dataChanged(index(int(row), 0), index(int(row), 0), {Qt::DecorationRole});
        }
    }
    // The phase goes back to false, so the next ringing contact starts with the blink frame: the
    // first blinkOnce() turns it true, and the one 500 ms later shows the normal icon.
    if (!anyRinging) {
        m_blink.stop();
        m_phase = false;
    }
}

int ContactsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ContactsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kContactsColumns;
}

QVariant ContactsModel::data(const QModelIndex& index, int role) const {
    const Contact* contact = contactAt(index.row());
    if (!contact)
        return {};
    if (role == Qt::DisplayRole)
        return contactCellText(*contact, index.column());
    // A screen reader reads the row from its first cell: one sentence.
    if (role == Qt::AccessibleTextRole && index.column() == kContactsName) {
        QStringList parts;
        for (int column = 0; column < kContactsColumns; ++column)
            if (const QString text = contactCellText(*contact, column); !text.isEmpty())
                parts << text;
        return parts.join(QStringLiteral(", "));
    }
    if (role == Qt::DecorationRole && index.column() == kContactsName) {
        const int icon =
            contact->ringing && m_phase ? int(kPresenceBlink) : contactIconIndex(*contact);
        // The clamp keeps an icon number outside the presence range from reaching other program
        // icons.
        return programIcon(kIconPresenceFirst + std::clamp(icon, 0, kIconPresenceCount - 1));
    }
    return {};
}

QVariant ContactsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kContactsColumns)
        return {};
    return translate(QString::fromLatin1(kTitles[section]));
}

} // namespace tallux
