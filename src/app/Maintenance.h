// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The maintenance runs of the program: removing a user's per-user
// installation, and deleting all user data.
#include <QString>

namespace tallux {

class SettingsStore;

// The files the install step puts under a prefix, relative to it.
extern const char* const kInstalledFiles[];

// Removes the per-user installation of the named local user: the installed
// files under that user's ~/.local prefix. Unknown users and users without
// such an installation are left alone. Returns the number of files removed.
int removeUserInstallation(const QString& userName);

// Deletes the roaming and local data folders with everything in them.
void deleteUserData(const SettingsStore& store);

} // namespace tallux
