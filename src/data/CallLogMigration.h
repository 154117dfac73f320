// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The older call log that earlier versions kept in the settings file,
// section "Calls", one "number;name;type;time;duration;info" value per key
// "0", "1", ... Window thread only.
#include "data/CallLogEntry.h"

#include <vector>

namespace tallux {

class ICallsRepository;
class ProfileFile;

// One legacy value: each field replaces its default only when the separator
// that ends it is found (the last, info, ends at a ";" or at the end).
CallLogEntry parseLegacyCall(int keyIndex, const QString& value);

// The entries of the section, oldest first; "null" values are skipped and the
// first missing or empty key ends the list.
std::vector<CallLogEntry> readLegacyCalls(const ProfileFile& settings);

// Stores the section's entries (no validation) in one transaction, then
// deletes the section and [Settings] "callsLastKey" from the settings file.
// A failing insert rolls every row back, leaves the settings file as it was
// and raises SQLite::Exception. Gives the number of entries stored.
int migrateLegacyCalls(ICallsRepository& repository, const QString& settingsFilePath);

} // namespace tallux
