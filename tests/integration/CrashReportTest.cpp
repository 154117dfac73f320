// SPDX-License-Identifier: GPL-2.0-or-later
// The real executable made to fault (a test build's TALLUX_TEST_CRASH): the
// report it leaves, and whether it starts again or has its message shown.
#include "support/ProgramCopy.h"

#include <QLocalSocket>

#include <sys/resource.h>

#include <optional>

using namespace tallux::testing;

namespace {

const QString kReport = QStringLiteral("/crash-dump_3.22.5.4.txt");

class CrashReport : public ::testing::Test {
protected:
    QTemporaryDir root;
    std::optional<Copy> copy;

    void SetUp() override {
        // The faults would leave core files; the handler's work is what counts here.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    }
    void TearDown() override {
        // A copy that started again is still running.
        if (copy && ownerListening())
            exitOwner();
    }

    // A second start that closes the owner, itself without a fault planned.
    int exitOwner() {
        copy->variables.remove(QStringLiteral("TALLUX_TEST_CRASH"));
        return copy->run({QStringLiteral("/exit")}).exitCode;
    }

    // Starts the copy with the fault planned and waits until it is gone.
    QProcess* crash(const QString& plan) {
        copy->variables[QStringLiteral("TALLUX_TEST_CRASH")] = plan;
        QProcess* process = copy->launch();
        EXPECT_TRUE(process->waitForFinished(60000)) << plan.toStdString();
        EXPECT_EQ(process->exitStatus(), QProcess::CrashExit) << plan.toStdString();
        return process;
    }

    QStringList report() const {
        return QString::fromLatin1(readFile(copy->dir + kReport)).split(QStringLiteral("\r\n"));
    }

    // "Time: 2024-06-07 14:34:56 (...)" gives "20240607143456N".
    QString trackingInfo() const {
        const QString time = report().value(0).mid(6, 19);
        QString digits;
        for (QChar c : time) {
            if (c.isDigit())
                digits += c;
        }
        return digits + u'N';
    }

    // A crashed owner leaves its socket file behind; only a live one answers.
    bool ownerListening() const {
        const QDir runtime(copy->home + QStringLiteral("/runtime"));
        for (const QString& name :
             runtime.entryList({QStringLiteral("tallux-*.sock")}, QDir::System)) {
            QLocalSocket socket;
            socket.connectToServer(runtime.filePath(name));
            if (socket.waitForConnected(1000))
                return true;
        }
        return false;
    }

    QStringList errors() const { return copy->records().filter(QStringLiteral("error: ")); }
    int shown() const { return int(copy->records().count(QStringLiteral("shown"))); }

    // The message came, from a process of its own, and nothing started again.
    void expectMessageOnly(int shownBefore) {
        ASSERT_TRUE(waitFor([&] { return !errors().isEmpty(); })) << "no message";
        EXPECT_TRUE(errors().first().endsWith(u' ' + trackingInfo()))
            << errors().first().toStdString();
        QThread::msleep(1000);
        EXPECT_FALSE(ownerListening()) << "the program started again";
        EXPECT_EQ(shown(), shownBefore);
    }
};

struct FaultCase {
    const char* fault;
    const char* code; // the signal, in hexadecimal
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.fault;
}

class CrashFaults : public CrashReport, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CrashFaults, WriteTheReportThenTheMessage) {
    const FaultCase& c = GetParam();
    copy.emplace(root, QStringLiteral("a"));
    copy->variables[QStringLiteral("TALLUX_TEST_SLOW_LIBRARY")] =
        QStringLiteral(TALLUX_SLOW_LIBRARY);

    crash(QStringLiteral("start,0,") + QString::fromLatin1(c.fault));

    const QStringList lines = report();
    ASSERT_GT(lines.size(), 10) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Time: 20")));
    EXPECT_EQ(lines[1], QStringLiteral("ExceptionCode: ") + QString::fromLatin1(c.code));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("ExceptionInformation(0): ")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("ExceptionInformation(1): ")));
    // The backtrace runs through the program's own code.
    EXPECT_FALSE(lines.filter(QStringLiteral("Frame(")).filter(copy->exe).isEmpty())
        << lines.join(u'|').toStdString();
    const qsizetype wine = lines.indexOf(QStringLiteral("Wine version: n/a"));
    ASSERT_GT(wine, 3);
    EXPECT_TRUE(lines[wine + 1].startsWith(QStringLiteral("Linux version: ")));
    EXPECT_EQ(lines.mid(wine + 2),
              QStringList({QStringLiteral("Name: TALLUX"), QStringLiteral("Version: 3.22.5.4"),
                           QStringLiteral("State: 0"), QStringLiteral("Video: no"),
                           QStringLiteral("Log enabled: 0"), QString()}));
    expectMessageOnly(0);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashFaults,
                         ::testing::Values(FaultCase{"segv", "b"}, FaultCase{"stack", "b"},
                                           FaultCase{"thread-stack", "b"},
                                           FaultCase{"loader-lock", "b"}, FaultCase{"bus", "7"},
                                           FaultCase{"fpe", "8"}, FaultCase{"ill", "4"},
                                           FaultCase{"abort", "6"}));

TEST_F(CrashReport, AfterElevenSecondsWithTheEngineRunningTheProgramStartsAgain) {
    copy.emplace(root, QStringLiteral("a"), QStringLiteral("enableLog=1\r\n"));

    crash(QStringLiteral("running,12,segv"));

    const QStringList lines = report();
    EXPECT_TRUE(lines.contains(QStringLiteral("State: 4"))) << lines.join(u'|').toStdString();
    // The stack's log follows the report's lines after an empty line.
    const qsizetype logged = lines.indexOf(QStringLiteral("Log enabled: 1"));
    ASSERT_GT(logged, 0);
    EXPECT_EQ(lines.value(logged + 1), QString());
    EXPECT_FALSE(lines.mid(logged + 2).filter(QStringLiteral("Create transport")).isEmpty());

    // Started again with no arguments: a new owner shows its window.
    ASSERT_TRUE(waitFor([&] { return shown() == 2 && ownerListening(); }))
        << copy->records().join(u'|').toStdString();
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(exitOwner(), 0);
    ASSERT_TRUE(waitFor([&] { return !ownerListening(); }));

    // A second crash overwrites the same report.
    crash(QStringLiteral("start,0,abort"));
    EXPECT_EQ(report().filter(QStringLiteral("Time: ")).size(), 1);
    EXPECT_TRUE(report().contains(QStringLiteral("ExceptionCode: 6")));
    EXPECT_EQ(QDir(copy->dir).entryList({QStringLiteral("crash-dump*")}),
              QStringList({kReport.mid(1)}));
}

struct TooSoonCase {
    const char* what;
    const char* plan;
    int shownBefore;
};

void PrintTo(const TooSoonCase& c, std::ostream* out) {
    *out << c.what;
}

class CrashWithoutRestart : public CrashReport,
                            public ::testing::WithParamInterface<TooSoonCase> {};

TEST_P(CrashWithoutRestart, ShowsTheMessageAndStartsNothing) {
    copy.emplace(root, QStringLiteral("a"));
    crash(QString::fromLatin1(GetParam().plan));
    expectMessageOnly(GetParam().shownBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CrashWithoutRestart,
    ::testing::Values(TooSoonCase{"engine running, within 11 seconds", "running,1,segv", 1},
                      TooSoonCase{"12 seconds, engine not started", "start,12,segv", 0}));

} // namespace
