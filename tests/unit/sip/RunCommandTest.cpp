#include "sip/RunCommand.h"
#include "sip/ActionShell.h"

#include "TestHttpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "../QtPrinters.h"
#include "RecordingActionShell.h"

#include <gtest/gtest.h>

#include <signal.h>

using namespace tallux;
using namespace tallux::test;

namespace {

class RunCommandTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    RecordingShell shell;

    void SetUp() override { setActionShell(&shell); }
    void TearDown() override { setActionShell(nullptr); }

    QString path(const char* name) const { return folder.filePath(QLatin1String(name)); }

    // A command whose program writes its arguments, each followed by NUL, to `file`.
    static QString argumentWriter(const QString& file) {
        return QStringLiteral("sh -c 'for a; do printf \"%s\\0\" \"$a\"; done > \"$0\"' \"%1\"")
            .arg(file);
    }

    static QList<QByteArray> writtenArguments(const QString& file) {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> arguments = input.readAll().split('\0');
        arguments.removeLast(); // after the last NUL
        return arguments;
    }

    // The process id that `sh -c 'echo $$ > file; exec sleep 60'` wrote.
    static pid_t waitForPid(const QString& file) {
        pid_t pid = 0;
        waitUntil([&] {
            QFile input(file);
            pid = input.open(QIODevice::ReadOnly) ? input.readAll().trimmed().toInt() : 0;
            return pid > 0;
        });
        return pid;
    }
};

} // namespace

TEST(CommandLine, SplitsAtBlanksWithQuotesGrouping) {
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

TEST_F(RunCommandTest, ThePiecesAndTheParameterReachTheProgramByteForByte) {
    const QString out = path("arguments");
    const QString parameter = QStringLiteral("; rm -rf ~ $(id) \"quotes\" 'single' `id` * ü\\");
    ASSERT_TRUE(runCommand(argumentWriter(out) + QStringLiteral(" \"two words\" x"),
                           QStringLiteral("  ") + parameter + QStringLiteral(" "), false));
    // Waited for the program, so its output is complete.
    EXPECT_EQ(writtenArguments(out), (QList<QByteArray>{"two words", "x", parameter.toUtf8()}));

    ASSERT_TRUE(runCommand(argumentWriter(out), QString(), false));
    EXPECT_TRUE(writtenArguments(out).isEmpty()) << "an empty parameter adds no argument";
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(RunCommandTest, CommandsThatCannotBeSplitAreShownAndNothingRuns) {
    const QString out = path("never");
    const QString wrong[] = {
        argumentWriter(out) + QStringLiteral(" \"unbalanced"),
        QStringLiteral("'"),
        QStringLiteral("   "),
        QStringLiteral("\"\" argument"),
    };
    for (const QString& command : wrong) {
        shell.messages.clear();
        EXPECT_FALSE(runCommand(command, QStringLiteral("100"), false));
        EXPECT_EQ(shell.messages, QStringList{QStringLiteral("Wrong command: ") + command});
    }
    EXPECT_FALSE(QFile::exists(out));

    shell.messages.clear();
    EXPECT_FALSE(
        runCommand(QStringLiteral("/nonexistent/program arg"), QStringLiteral("1"), false));
    EXPECT_TRUE(shell.messages.isEmpty()) << "a program that cannot start is not reported";
}

TEST_F(RunCommandTest, AProgramThatDoesNotEndIsWaitedForTenSecondsAtMost) {
    const QString pidFile = path("waited.pid");
    const QString command = QStringLiteral("sh -c 'echo $$ > \"%1\"; exec sleep 60'").arg(pidFile);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(runCommand(command, QString(), false));
    const qint64 waited = clock.elapsed();
    const pid_t pid = waitForPid(pidFile);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(kill(pid, 0), 0) << "the program goes on after the wait";
    kill(pid, SIGKILL);
    EXPECT_GE(waited, 9500);
    EXPECT_LT(waited, 30000);
}

TEST_F(RunCommandTest, NoWaitReturnsWhileTheProgramRuns) {
    const QString pidFile = path("detached.pid");
    ASSERT_TRUE(runCommand(QStringLiteral("sh -c 'echo $$ > \"%1\"; exec sleep 60'").arg(pidFile),
                           QString(), true));
    const pid_t pid = waitForPid(pidFile);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(kill(pid, 0), 0);
    kill(pid, SIGKILL);
}
