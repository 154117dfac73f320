// SPDX-License-Identifier: GPL-2.0-or-later
// Event actions run their commands: split, with the parameter, or refused.
#include "sip/ActionShell.h"
#include "sip/EventActions.h"

#include "../TestHttpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include "../QtPrinters.h"
#include "RecordingActionShell.h"

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

// Runs real commands through runCommand and checks the arguments that reached the program, or the
// message shown when the command is refused. The program is a sh script that writes its arguments
// to a file in a temporary folder, from which the tests read them back. Messages go to the
// recording shell, which is installed for the length of each test.
class RunCommandTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    RecordingShell shell;

    void SetUp() override { setActionShell(&shell); }
    void TearDown() override { setActionShell(nullptr); }

    QString path(const char* name) const { return folder.filePath(QLatin1String(name)); }

    // A command whose program writes its arguments, each followed by NUL, to `file`.
    static QString argumentWriter(const QString& file) {
        // The file name comes first after the script and so becomes $0, which the loop over the
        // arguments skips. NUL cannot occur inside an argument, so spaces and quotes survive the
        // way back.
        return QStringLiteral("sh -c 'for a; do printf \"%s\\0\" \"$a\"; done > \"$0\"' \"%1\"")
            .arg(file);
    }

    static QList<QByteArray> writtenArguments(const QString& file) {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            return {};
        // "x\0" splits into "x" and an empty rest, and an empty file into one empty piece, so
        // there is a last piece to remove either way.
        QList<QByteArray> arguments = input.readAll().split('\0');
        arguments.removeLast(); // after the last NUL
        return arguments;
    }
};

} // namespace

TEST_F(RunCommandTest, ThePiecesAndTheParameterReachTheProgramByteForByte) {
    const QString out = path("arguments");
    // Full of characters a shell would act on; they must arrive as one plain argument, with the ü
    // in UTF-8. The blanks added around it below are trimmed.
    const QString parameter = QStringLiteral("; rm -rf ~ $(id) \"quotes\" 'single' `id` * ü\\");
    ASSERT_TRUE(runCommand(argumentWriter(out) + QStringLiteral(" \"two words\" x"),
                           QStringLiteral("  ") + parameter + QStringLiteral(" "), false));
    // Waited for the program, so its output is complete.
    EXPECT_EQ(writtenArguments(out), (QList<QByteArray>{"two words", "x", parameter.toUtf8()}));

    // The script empties the file even without arguments, so nothing can be left from the run
    // above.
    ASSERT_TRUE(runCommand(argumentWriter(out), QString(), false));
    EXPECT_TRUE(writtenArguments(out).isEmpty()) << "an empty parameter adds no argument";
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(RunCommandTest, CommandsThatCannotBeSplitAreShownAndNothingRuns) {
    const QString out = path("never");
    // Two unbalanced quotes, a command of blanks, and one whose program name is empty.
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
    // The first wrong command names this file, so it would exist if the part before the open quote
    // had been run.
    EXPECT_FALSE(QFile::exists(out));

    shell.messages.clear();
    // This command splits well and fails just at the start, so the result is false but there is no
    // message.
    EXPECT_FALSE(
        runCommand(QStringLiteral("/nonexistent/program arg"), QStringLiteral("1"), false));
    EXPECT_TRUE(shell.messages.isEmpty()) << "a program that cannot start is not reported";
}
