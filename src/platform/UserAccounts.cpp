// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/UserAccounts.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tallux {

// Looks the name up with getpwnam_r, whose entry points into the local buffer, so the folder is
// copied into a QString before returning.
QString homeOfUser(const QString& userName) {
    if (userName.isEmpty())
        return {};
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    const QByteArray name = userName.toLocal8Bit();
    if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->pw_dir);
}

} // namespace tallux
