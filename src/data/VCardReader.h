// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Contacts read from vCard files of versions 2.1, 3.0 and 4.0, as import
// records for the same merge as the CSV import: each record names the fields
// its card supplied. Any thread; no shared state.
//
// A card's numbers: a work number fills phone, a mobile (cell) number mobile
// and a home number homephone; the preferred number, else the first, is the
// number. Fax, modem and pager numbers are left out. FN is the name, N the
// last and first names, the preferred (else first) EMAIL and ADR the e-mail
// address and the address, city, state and postal code; ORG is the
// organization and NOTE the comment.
#include "data/ContactsExchange.h"

#include <QByteArrayView>

namespace tallux {

// Every card of the bytes, in file order; cards inside a card (an agent of
// version 2.1) are skipped, and a card the file ends in counts. The error
// "The received data cannot be recognized" when there is no card at all.
ContactsCsv parseContactsVCard(QByteArrayView bytes);
// The same for a file; the error "Cannot open file" when it cannot be read.
ContactsCsv readContactsVCard(const QString& path);

} // namespace tallux
