// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QString>

namespace tallux {

// Full path of the running executable, symbolic links resolved.
QString executablePath();

// The user's folders for roaming data (settings, contacts, databases) and local
// data (log, crash reports), each followed by the brand name and a "/":
// $XDG_CONFIG_HOME/<brand>/ and $XDG_DATA_HOME/<brand>/.
QString roamingAppDataDir(const QString& brand);
QString localAppDataDir(const QString& brand);

// The user's desktop folder, without a trailing "/".
QString desktopDir();

// Where the install step puts the executable (fixed when the program is built).
QString installLocation();

// True when the install location belongs to the system's package manager
// (the /usr prefix), the counterpart of an installer's product database.
bool installLocationIsPackaged(const QString& location);

} // namespace tallux
