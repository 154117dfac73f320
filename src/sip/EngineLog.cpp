// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/EngineLog.h"

#include <QFile>

#include <pjlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <shared_mutex>

namespace tallux {

namespace {

std::atomic<bool> g_available{false};
// Writers on any thread share the file; closing it waits for them, so no line
// goes to a descriptor that was closed or already reused for another file.
std::shared_mutex g_fileLock;
int g_logFile = -1;

// The stack's log names the writing thread, so threads it has not seen must
// introduce themselves first.
bool prepareThread() {
    if (!g_available)
        return false;
    if (!pj_thread_is_registered()) {
        // PJLIB keeps using the descriptor after registration, so it must live as long as its
        // thread; a plain local would dangle.
        thread_local pj_thread_desc desc;
        thread_local pj_thread_t* thread = nullptr;
        if (pj_thread_register("tallux", desc, &thread) != PJ_SUCCESS)
            return false;
    }
    return true;
}

} // namespace

void setStackLogAvailable(bool available) {
    g_available = available;
}

void logInfo(const QString& text) {
    if (prepareThread())
        PJ_LOG(3, ("tallux", "%s", text.toUtf8().constData()));
}

void logError(const QString& text) {
    if (prepareThread())
        PJ_LOG(1, ("tallux", "%s", text.toUtf8().constData()));
}

void logInfo(const char* sender, const QString& text) {
    if (prepareThread())
        PJ_LOG(3, (sender, "%s", text.toUtf8().constData()));
}

bool openStackLogFile(const QString& path) {
    closeStackLogFile();
    const QByteArray name = QFile::encodeName(path);
    // Appending keeps the lines of several threads whole.
    const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    fchmod(fd, S_IRUSR | S_IWUSR); // a file from before may have been readable by others
    const std::unique_lock<std::shared_mutex> guard(g_fileLock);
    g_logFile = fd;
    return true;
}

void closeStackLogFile() {
    const std::unique_lock<std::shared_mutex> guard(g_fileLock);
    if (g_logFile >= 0)
        close(g_logFile);
    g_logFile = -1;
}

void writeStackLog(int, const char* text, int length) {
    const std::shared_lock<std::shared_mutex> guard(g_fileLock);
    const int fd = g_logFile;
    while (fd >= 0 && length > 0) {
        const ssize_t written = write(fd, text, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += written;
        length -= int(written);
    }
}

} // namespace tallux
