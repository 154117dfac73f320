// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the contacts list picks and orders its rows: the filter, the Info
// cell, and sorting with starred contacts first. Pure functions; window
// thread (the Info cell is translated).
#include "data/Contact.h"

#include <vector>

namespace tallux {

enum ContactsColumn : int {
    kContactsName = 0,
    kContactsNumber = 1,
    kContactsInfo = 2,
    kContactsColumns = 3,
};

// The name or the number holds the filter text, in any case.
bool contactMatches(const Contact& contact, const QString& filter);
// The text of a cell as the list shows it (the info translated).
QString contactCellText(const Contact& contact, int column);
// The row's icon: the presence image, plus 7 for a starred contact.
int contactIconIndex(const Contact& contact);

// Starred contacts first, whatever the column and direction; then by the
// column's text code unit by code unit; equal texts go by name, ascending.
void sortContactRows(std::vector<Contact*>& rows, int column, bool ascending);

} // namespace tallux
