// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Contacts read back from an XML file of the contact list's own format (the
// XML export), as import records that supply every field; the texts that
// older versions did not write only where the file has them. Any thread; no
// shared state.
#include "data/ContactsExchange.h"

namespace tallux {

// The records of the file's "contact" elements, normalised, in file order;
// the error "Cannot open file" or "The received data cannot be recognized"
// (not XML, or another root than "contacts").
ContactsCsv readContactsXml(const QString& path);

} // namespace tallux
