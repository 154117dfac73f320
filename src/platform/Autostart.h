// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QString>

namespace tallux {

// Adds or removes the entry that starts the program with the desktop session:
// $XDG_CONFIG_HOME/autostart/<name>.desktop running the executable with the
// given argument. Returns false when the entry could not be written or removed.
bool setAutostartEntry(bool enable, const QString& name, const QString& executable,
                       const QString& argument);

// Path of that entry (for callers that only need to know whether it exists).
QString autostartEntryPath(const QString& name);

// True when the entry exists and starts this executable (its path compared
// without case).
bool autostartEntryStarts(const QString& name, const QString& executable);

} // namespace tallux
