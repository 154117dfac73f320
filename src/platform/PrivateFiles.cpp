// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tallux {

bool makePrivateFolder(const QString& path) {
    if (!QDir().mkpath(path))
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return false;
    // The mask includes the set-id and sticky bits, so 02700 is reset to 0700 as well.
    return (status.st_mode & 07777) == 0700 || ::chmod(name.constData(), 0700) == 0;
}

bool makePrivateFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the existence test and the creation one step; EEXIST leads on to the mode
    // check.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        return ::close(fd) == 0;
    if (errno != EEXIST)
        return false;
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return false;
    if (!S_ISREG(status.st_mode) || (status.st_mode & 077) == 0)
        return true;
    // Owner bits stay: 0644 becomes 0600.
    return ::chmod(name.constData(), status.st_mode & 07700) == 0;
}

} // namespace tallux
