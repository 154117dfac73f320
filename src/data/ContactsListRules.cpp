// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/ContactsListRules.h"

#include "app/Translate.h"
#include "data/DirectoryAnswer.h"

#include <algorithm>

namespace tallux {

// Decides which contacts a filter lets through, what a cell and an icon show, and in what order
// the rows stand. No state is kept between calls: the caller passes the contacts and gets back a
// result, or its own vector reordered. Sorting by Info goes through the cell text, so the order
// follows the translated words the user sees. Only pointers move; the contacts stay as they are.
bool contactMatches(const Contact& contact, const QString& filter) {
    if (filter.isEmpty())
        return true;
    return contact.name.contains(filter, Qt::CaseInsensitive) ||
           contact.number.contains(filter, Qt::CaseInsensitive);
}

QString contactCellText(const Contact& contact, int column) {
    switch (column) {
    case kContactsName:
        return contact.name;
    case kContactsNumber:
        return contact.number;
    case kContactsInfo:
        return contact.info.isEmpty() ? QString() : translate(contact.info);
    default:
        return {};
    }
}

int contactIconIndex(const Contact& contact) {
    // Image 3 on a starred contact gives 3 + 7 = 10.
    return contact.presenceImage + (contact.starred ? int(kPresenceStarredOffset) : 0);
}

void sortContactRows(std::vector<Contact*>& rows, int column, bool ascending) {
    // The Info texts are translated once, not at every comparison.
    std::vector<std::pair<QString, Contact*>> keyed;
    if (column == kContactsInfo) {
        keyed.reserve(rows.size());
        for (Contact* contact : rows)
            keyed.emplace_back(contactCellText(*contact, column), contact);
    }
    // Returns a reference, so a comparison copies no string. Any column but the number sorts by
    // name.
    auto key = [column](const Contact& contact) -> const QString& {
        return column == kContactsNumber ? contact.number : contact.name;
    };
    auto before = [ascending](bool starredA, bool starredB, const QString& a, const QString& b,
                              const QString& nameA, const QString& nameB) {
        // Tested before the direction is looked at, so a descending sort keeps starred contacts on
        // top too.
        if (starredA != starredB)
            return starredA;
        const int order = QString::compare(a, b, Qt::CaseSensitive);
        if (order != 0)
            return ascending ? order < 0 : order > 0;
        return QString::compare(nameA, nameB, Qt::CaseSensitive) < 0;
    };
    if (column == kContactsInfo) {
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            return before(a.second->starred, b.second->starred, a.first, b.first, a.second->name,
                          b.second->name);
        });
        // Both vectors have one entry per row, so the sorted pointers go back index by index.
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = keyed[i].second;
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const Contact* a, const Contact* b) {
        return before(a->starred, b->starred, key(*a), key(*b), a->name, b->name);
    });
}

} // namespace tallux
