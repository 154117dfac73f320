// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Conditions that file-handling tests set up around the code under test:
// files that cannot be read, a file size limit that makes writes fail, a
// device that is always full, a known file creation mask. Each is undone when
// its object goes.
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tallux::test {

// The permission bits of a file or folder; -1 when it is not there.
inline int fileMode(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

inline void setFileMode(const QString& path, int mode) {
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

// File permissions count for the calling thread, also when it runs as root:
// the rights that pass over them leave its effective set for the lifetime of
// this object.
class WithoutFileRights {
public:
    WithoutFileRights() {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutFileRights() {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutFileRights(const WithoutFileRights&) = delete;
    WithoutFileRights& operator=(const WithoutFileRights&) = delete;

    // True when the file really cannot be opened for reading now.
    static bool cannotRead(const QString& path) {
        QFile file(path);
        return !file.open(QIODevice::ReadOnly);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

// Writes beyond `bytes` into any file fail (EFBIG) instead of ending the
// process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    sighandler_t m_oldHandler = SIG_DFL;
};

// The creation mask most desktop sessions have, whatever the test runner's is.
class FixedUmask {
public:
    explicit FixedUmask(mode_t mask = 022) : m_old(::umask(mask)) {}
    ~FixedUmask() { ::umask(m_old); }
    FixedUmask(const FixedUmask&) = delete;
    FixedUmask& operator=(const FixedUmask&) = delete;

private:
    mode_t m_old;
};

// A device like /dev/full (every write fails for want of space) at `path`, so
// that nothing done to it can touch the system's own. False when devices
// cannot be made here.
inline bool makeFullDevice(const QString& path) {
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

} // namespace tallux::test
