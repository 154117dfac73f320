// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Contacts written as vCard 4.0: UTF-8, CR LF, lines folded at 75 octets.
// Each card has FN and N, and where the contact has them ORG, TEL typed work
// (phone), cell (mobile) and home (homephone) as text, the number itself
// untyped when it is none of these, EMAIL, ADR and NOTE; the number's TEL is
// the preferred one (PREF=1). Ids, info, presence, starred and directory
// marks stay out: the CSV and XML exports keep those. Any thread; no shared
// state.
#include "data/Contact.h"

#include <QByteArray>

#include <vector>

namespace tallux {

// The file's bytes for these contacts, one card each, in this order.
QByteArray contactsVCard(const std::vector<const Contact*>& contacts);
// Writes them through a temporary file that replaces the old one only when
// complete. False when the file cannot be written; the old file is then as
// it was.
bool exportContactsVCard(const std::vector<const Contact*>& contacts, const QString& path);

} // namespace tallux
