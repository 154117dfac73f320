// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The rows of the contacts list: the contacts of the store that match the
// filter, in the current sort (starred first), each pointing at its contact;
// and the blinking of ringing contacts' icons. The store owns the contacts
// and tells the model of changes (the page forwards its list hooks).
// Window thread only.
#include "data/ContactsListRules.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QTimer>

#include <memory>
#include <vector>

namespace tallux {

class ContactsStore;

class ContactsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ContactsModel(ContactsStore& store, QObject* parent = nullptr);

    // Every contact of the store that matches, in store order, then sorted.
    void setFilter(const QString& filter);
    void refill();
    QString filter() const { return m_filter; }
    int sortColumn() const { return m_sortColumn; }
    bool ascending() const { return m_ascending; }
    void resort();

    const std::vector<Contact*>& rows();
    Contact* contactAt(int row) const;
    int rowOf(const Contact* contact) const;

    void contactAdded(Contact& contact);
    void contactChanged(Contact& contact);
    void contactRemoved(Contact& contact);

    // Ringing contacts' icons alternate with the blink frame every 500 ms
    // while any shown contact rings.
    bool blinking() const { return m_blink.isActive(); }
    bool blinkPhase() const { return m_phase; }
    void blinkOnce();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void indexRows();
    void compact();
    void startBlinkingFor(const Contact& contact);
    void updateRow(int row);

    ContactsStore& m_store;
    std::vector<Contact*> m_rows; // null: removed, until the next compaction
    QHash<const Contact*, int> m_rowOf;
    QString m_filter;
    int m_sortColumn = -1;
    bool m_ascending = true;
    bool m_holes = false;
    QTimer m_blink;
    bool m_phase = false;
};

} // namespace tallux
