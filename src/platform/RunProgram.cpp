// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/RunProgram.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace tallux {

namespace {

constexpr std::chrono::seconds kWaitLimit{10};

// Owns the attributes and file actions of one posix_spawnp call.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&fileActions);
        // A session of its own, so no terminal; signals as in a fresh process.
        sigset_t noSignals;
        sigemptyset(&noSignals);
        sigset_t allSignals;
        sigfillset(&allSignals);
        posix_spawnattr_setsigmask(&attributes, &noSignals);
        posix_spawnattr_setsigdefault(&attributes, &allSignals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_addopen(&fileActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // The stack's sockets are not close-on-exec; a program that outlives the
        // engine must not keep its ports taken.
        posix_spawn_file_actions_addclosefrom_np(&fileActions, STDERR_FILENO + 1);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&fileActions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t fileActions;
};

std::optional<pid_t> spawnProgram(const QStringList& argumentVector) {
    std::vector<QByteArray> encoded;
    encoded.reserve(argumentVector.size());
    for (const QString& argument : argumentVector)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &setup.fileActions, &setup.attributes, argv.data(), environ) !=
        0)
        return std::nullopt;
    return pid;
}

// Reaps the program whenever it ends, so it never lingers as a zombie, and
// tells the waiting caller.
std::future<void> watchEnd(pid_t pid) {
    std::promise<void> ended;
    std::future<void> future = ended.get_future();
    try {
        std::thread([pid, ended = std::move(ended)]() mutable {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            ended.set_value();
        }).detach();
    } catch (const std::system_error&) {
        // No thread for the watch: the program runs on unwatched.
    }
    return future;
}

} // namespace

std::optional<QStringList> splitCommandLine(const QString& command) {
    QStringList pieces;
    QString piece;
    bool inPiece = false;
    QChar quote;
    for (const QChar c : command) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                piece += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            inPiece = true;
        } else if (c.isSpace()) {
            if (inPiece)
                pieces.append(std::exchange(piece, QString()));
            inPiece = false;
        } else {
            piece += c;
            inPiece = true;
        }
    }
    if (!quote.isNull())
        return std::nullopt;
    if (inPiece)
        pieces.append(piece);
    return pieces;
}

bool runProgram(const QStringList& argumentVector, bool noWait) {
    if (argumentVector.isEmpty() || argumentVector.first().isEmpty())
        return false;
    const std::optional<pid_t> pid = spawnProgram(argumentVector);
    if (!pid)
        return false;
    std::future<void> ended = watchEnd(*pid);
    if (!noWait && ended.valid())
        ended.wait_for(kWaitLimit);
    return true;
}

} // namespace tallux
