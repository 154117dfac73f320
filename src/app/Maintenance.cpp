// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Maintenance.h"

#include "app/SettingsStore.h"
#include "platform/UserAccounts.h"

#include <QDir>
#include <QFile>

namespace tallux {

// The executable must stay first, since removal uses it to recognise an installation, and the null
// pointer ends the loop over the list.
const char* const kInstalledFiles[] = {
    "bin/tallux",
    "share/applications/tallux.desktop",
    nullptr,
};

int removeUserInstallation(const QString& userName) {
    const QString home = homeOfUser(userName);
    if (home.isEmpty())
        return 0;
    const QString prefix = home + QStringLiteral("/.local/");
    // Only a real installation counts: its executable must be there.
    if (!QFile::exists(prefix + QString::fromLatin1(kInstalledFiles[0])))
        return 0;
    int removed = 0;
    for (const char* const* file = kInstalledFiles; *file; ++file)
        removed += QFile::remove(prefix + QString::fromLatin1(*file)) ? 1 : 0;
    return removed;
}

void deleteUserData(const SettingsStore& store) {
    for (const QString& folder : {store.roamingDataDir, store.localAppDataDir}) {
        // An empty path would make QDir mean the current directory, and that would be deleted
        // instead.
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }
}

} // namespace tallux
