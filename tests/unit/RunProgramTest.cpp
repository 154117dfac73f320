// SPDX-License-Identifier: GPL-2.0-or-later
// Programs started without a shell: how a command text is split, what
// reaches the program, how long it is waited for.
#include "platform/RunProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <signal.h>

using namespace tallux;

namespace {

// Gives each test a temporary folder of its own, where the started programs leave their output or
// their process id for the test to read.
class RunProgramTest : public ::testing::Test {
protected:
    QTemporaryDir folder;

    QString path(const char* name) const { return folder.filePath(QLatin1String(name)); }

    // A shell that writes its process id to `file`, then sleeps a minute.
    static QStringList sleeper(const QString& file) {
        // The first argument after the `-c` text becomes `$0`, so the path needs no quoting inside
        // the script. `exec` puts `sleep` in the place of the shell under the same process id;
        // without it the id in the file would be the shell's, and killing that would leave `sleep`
        // running.
        return {QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("echo $$ > \"$0\"; exec sleep 60"), file};
    }

    // The program starts on its own time, so the file is polled, 500 times 20 ms or about ten
    // seconds in all. A file that is absent or still empty counts as 0 and is tried again. A
    // result of 0 means that no id came, and callers must check it before `kill`, where 0 would
    // mean the test's own process group.
    static pid_t waitForPid(const QString& file) {
        for (int i = 0; i < 500; ++i) {
            QFile input(file);
            if (const pid_t pid =
                    input.open(QIODevice::ReadOnly) ? input.readAll().trimmed().toInt() : 0;
                pid > 0)
                return pid;
            QThread::msleep(20);
        }
        return 0;
    }
};

} // namespace

TEST(CommandLine, SplitsAtBlanksWithQuotesGrouping) {
    // An unclosed quote gives no value at all, unlike an empty command, which gives an empty list.
    // Quotes group without ending a piece, so `a"b c"d` is the one piece `ab cd`, and a pair of
    // quotes with nothing inside still counts as a piece.
    const struct {
        QString command;
        std::optional<QStringList> pieces;
    } cases[] = {
        {QStringLiteral("notify a b"),
         QStringList{QStringLiteral("notify"), QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("  \"/opt/My Tools/notify\"   'two words'  x "),
         QStringList{QStringLiteral("/opt/My Tools/notify"), QStringLiteral("two words"),
                     QStringLiteral("x")}},
        {QStringLiteral("a\"b c\"d"), QStringList{QStringLiteral("ab cd")}},
        {QStringLiteral("say 'he said \"hi\"' \"it's\""),
         QStringList{QStringLiteral("say"), QStringLiteral("he said \"hi\""),
                     QStringLiteral("it's")}},
        {QStringLiteral("prog \"\" ''"), QStringList{QStringLiteral("prog"), QString(), QString()}},
        {QStringLiteral("prog $(id);&|>"),
         QStringList{QStringLiteral("prog"), QStringLiteral("$(id);&|>")}},
        {QStringLiteral("\ttab\tseparated\n"),
         QStringList{QStringLiteral("tab"), QStringLiteral("separated")}},
        {QString(), QStringList()},
        {QStringLiteral("prog \"unclosed"), std::nullopt},
        {QStringLiteral("prog 'unclosed \"x\""), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(c.command), c.pieces) << c.command.toStdString();
}

TEST_F(RunProgramTest, EachArgumentReachesTheProgramAsItIs) {
    const QString out = path("arguments");
    const QString hostile = QStringLiteral("; rm -rf ~ $(id) \"quotes\" 'single' `id` * ü\\");
    // `out` becomes `$0` and is therefore not among the arguments the loop prints. Each one is
    // ended with a NUL, the one byte an argument cannot contain, so the borders between them are
    // certain.
    ASSERT_TRUE(runProgram({QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("for a; do printf '%s\\0' \"$a\"; done > \"$0\""), out,
                            QStringLiteral("two words"), hostile},
                           false));
    QFile input(out);
    ASSERT_TRUE(input.open(QIODevice::ReadOnly)) << "waited for, so the output is complete";
    QList<QByteArray> arguments = input.readAll().split('\0');
    // The NUL after the last argument leaves an empty piece at the end of the split.
    arguments.removeLast();
    EXPECT_EQ(arguments, (QList<QByteArray>{"two words", hostile.toUtf8()}));
    EXPECT_FALSE(runProgram({QStringLiteral("/nonexistent/program")}, false));
    EXPECT_FALSE(runProgram({}, false));
}

TEST_F(RunProgramTest, AProgramThatDoesNotEndIsWaitedForTenSecondsAtMost) {
    const QString pidFile = path("waited.pid");
    const QStringList command = sleeper(pidFile);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(runProgram(command, false));
    const qint64 waited = clock.elapsed();
    const pid_t pid = waitForPid(pidFile);
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only asks whether the process exists.
    EXPECT_EQ(kill(pid, 0), 0) << "the program goes on after the wait";
    kill(pid, SIGKILL);
    EXPECT_GE(waited, 9500);
    // The sleeper runs for 60 seconds, so a call that waited for its end would pass this limit;
    // the room above ten seconds is for slow machines.
    EXPECT_LT(waited, 30000);
}

TEST_F(RunProgramTest, NoWaitReturnsWhileTheProgramRuns) {
    const QString pidFile = path("detached.pid");
    ASSERT_TRUE(runProgram(sleeper(pidFile), true));
    const pid_t pid = waitForPid(pidFile);
    ASSERT_GT(pid, 0);
    // The sleeper is still there after the call has returned, so the call did not wait for its
    // end.
    EXPECT_EQ(kill(pid, 0), 0);
    kill(pid, SIGKILL);
}
