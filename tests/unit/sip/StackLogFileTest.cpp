// SPDX-License-Identifier: GPL-2.0-or-later
// The log file is written from any thread while the window thread closes it:
// no line may land in a file that later took the closed file's descriptor.
#include "sip/EngineLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace tallux;

TEST(StackLogFile, NoLineReachesAFileOpenedAfterTheLogClosed) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("tallux_log.txt"));
    const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("other.txt")));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        static const char line[] = "a line of the log\r\n";
        while (!stop)
            writeStackLog(3, line, int(sizeof line - 1));
    });
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(openStackLogFile(log));
        closeStackLogFile();
        // Opened now, it likely gets the descriptor the log just had.
        const int fd = open(other.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        usleep(20);
        close(fd);
    }
    stop = true;
    writer.join();
    QFile file(QString::fromLocal8Bit(other));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 0) << "log lines went to another file";
}
