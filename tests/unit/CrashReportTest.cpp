// SPDX-License-Identifier: GPL-2.0-or-later
// The crash report's text, what follows a crash, the crash message, and the
// local time the handler computes without the C library.
#include "app/CrashReportText.h"
#include "app/CrashReports.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "platform/CrashHandler.h"

#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <ostream>

using namespace tallux;

namespace {

// Runs with the local zone `tz`, then puts the one before back.
class LocalZone {
public:
    // The old value is copied into a string before setenv, which may invalidate the pointer getenv
    // returned. An empty copy cannot tell an unset TZ from an empty one, so m_had records that.
    // tzset makes the C library take up the new zone. The environment belongs to the whole
    // process, so the change reaches beyond the test's own code until the destructor runs.
    explicit LocalZone(const char* tz) : m_old(std::getenv("TZ") ? std::getenv("TZ") : "") {
        m_had = std::getenv("TZ") != nullptr;
        setenv("TZ", tz, 1);
        tzset();
    }
    // A TZ that was not set is removed rather than set to empty, because an empty TZ means UTC and
    // not the system's zone. tzset has to follow, or the C library would keep the test's zone.
    ~LocalZone() {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

// Uses the same layout as libraryText, so that times from both sources can be compared as strings.
// A four-digit year gives 19 characters, which fit the buffer with the final zero.
std::string civilText(const CivilTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// Gives the C library's answer as the reference. localtime_r need not look at TZ itself, so this
// relies on LocalZone having called tzset.
std::string libraryText(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Second -1 has to fall on the last second of 1969, which needs division that rounds down;
// rounding towards zero would put it on day 0. The other cases lie at leap days and at a century
// year without one.
TEST(CrashTime, CalendarOfSecondsMatchesTheGregorianCalendar) {
    const struct {
        std::int64_t seconds;
        const char* expected;
    } cases[] = {
        {0, "1970-01-01 00:00:00"},          {-1, "1969-12-31 23:59:59"},
        {951782400, "2000-02-29 00:00:00"},  // leap day of a year divisible by 400
        {1709251199, "2024-02-29 23:59:59"}, // leap day, last second
        {4107542400, "2100-03-01 00:00:00"}, // 2100 has no leap day
        {1717763696, "2024-06-07 12:34:56"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(civilText(civilTime(c.seconds)), c.expected) << c.seconds;
}

TEST(CrashTime, LocalTimeFollowsDaylightSavingChangesToTheSecond) {
    const LocalZone zone("Europe/Berlin");
    LocalTimeTable table;
    const std::time_t start = 1709251200; // 2024-03-01 UTC
    // The table is filled once, from the first time, and then has to answer for times past both
    // clock changes.
    table.prepare(start, 400);
    const std::time_t spring = 1711846800; // 2024-03-31 01:00:00 UTC: clocks go forward
    const std::time_t autumn = 1729990800; // 2024-10-27 01:00:00 UTC: clocks go back
    // Each change is tried one second before and at the change itself. In spring local time jumps
    // from 01:59:59 to 03:00:00, in autumn it falls from 02:59:59 back to 02:00:00. The last value
    // lies in February 2025, in winter time again.
    for (const std::time_t t :
         {start, spring - 1, spring, autumn - 1, autumn, std::time_t(1740000000)}) {
        EXPECT_EQ(civilText(table.localTime(t)), libraryText(t)) << t;
    }
}

// Holds a store that stands for the running program and the facts of an invented fault, so a
// report can be written without a crash. Tests prepare a setup from the store, change facts or
// store as needed, and read the text back through report().
class CrashReport : public ::testing::Test {
protected:
    QTemporaryDir folder;
    SettingsStore store;
    CrashFacts facts;
    // The address of a function linked into the test program, so that the frame line can be
    // expected to name tallux_unit_tests.
    void* frames[1] = {reinterpret_cast<void*>(&civilTime)};

    void SetUp() override {
        noteLoadedModules(); // as the program does at its start
        store.localDataDir = folder.path() + u'/';
        store.exePath = folder.filePath(QStringLiteral("tallux"));
        store.logFilePath = folder.filePath(QStringLiteral("tallux_log.txt"));
        // 96 seconds before the fault time set below.
        store.startTime = 1717763600;
        // The report prints these numbers in hexadecimal: signal 11 appears as b and address 0x10
        // as 10.
        facts.signal = 11;
        facts.code = 1;
        facts.address = 0x10;
        facts.time = 1717763696; // 2024-06-07 12:34:56 UTC
        facts.frames = frames;
        facts.frameCount = 1;
    }

    // writeCrashReport writes to a file descriptor, so the text goes through a real file, closed
    // before it is read. O_TRUNC keeps a second report in the same test from leaving parts of the
    // first. Reading as Latin-1 without text mode turns each byte into one character and keeps the
    // CR LF pairs.
    QString report(const CrashReportSetup& setup) {
        const QString path = folder.filePath(QStringLiteral("report.txt"));
        const int fd =
            open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        writeCrashReport(fd, setup, facts);
        close(fd);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
};

TEST_F(CrashReport, HasItsLinesInOrderEndedByCrLf) {
    const LocalZone zone("Europe/Berlin");
    CrashReportSetup setup = prepareCrashReport(store);
    setup.zone.prepare(facts.time - 3600, 1); // the zone from a time before the fault
    const QStringList lines = report(setup).split(QStringLiteral("\r\n"));

    // Twelve lines, each ended by CR LF, split into thirteen parts, the last of them empty.
    ASSERT_EQ(lines.size(), 13) << lines.join(u'|').toStdString();
    // 12:34:56 UTC is 14:34:56 in Berlin's summer time; the number in brackets is the unconverted
    // time.
    EXPECT_EQ(lines[0], QStringLiteral("Time: 2024-06-07 14:34:56 (1717763696)"));
    EXPECT_EQ(lines[1], QStringLiteral("ExceptionCode: b"));
    EXPECT_EQ(lines[2], QStringLiteral("ExceptionInformation(0): 1"));
    EXPECT_EQ(lines[3], QStringLiteral("ExceptionInformation(1): 10"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Frame(0): "))) << lines[4].toStdString();
    EXPECT_TRUE(lines[4].contains(QStringLiteral("tallux_unit_tests(+0x")))
        << lines[4].toStdString();
    EXPECT_EQ(lines[5], QStringLiteral("Wine version: n/a"));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Linux version: ")));
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral("-bit")));
    EXPECT_EQ(lines[7], QStringLiteral("Name: TALLUX"));
    EXPECT_EQ(lines[8], QStringLiteral("Version: 3.22.5.4"));
    EXPECT_EQ(lines[9], QStringLiteral("State: 0"));
    EXPECT_EQ(lines[10], QStringLiteral("Video: no"));
    EXPECT_EQ(lines[11], QStringLiteral("Log enabled: 0"));
    EXPECT_EQ(lines[12], QString()); // the report ends with the last line's CR LF
    EXPECT_EQ(setup.reportPath,
              QFile::encodeName(folder.filePath(QStringLiteral("crash-dump_3.22.5.4.txt")))
                  .toStdString());
}

// One state of the log setting and the log file, with the text the report must then end with.
struct LogCase {
    const char* what;
    bool enabled;
    const char* log; // nullptr: no log file
    const char* tail;
};

// GoogleTest finds this by its name in the namespace of LogCase and shows the description; without
// it a failing case would be printed as raw bytes.
void PrintTo(const LogCase& c, std::ostream* out) {
    *out << c.what;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one from CrashReport.
class CrashReportLog : public CrashReport, public ::testing::WithParamInterface<LogCase> {};

TEST_P(CrashReportLog, IsAppendedWhenItIsOnAndReadable) {
    const LogCase& c = GetParam();
    store.enableLog = c.enabled;
    // Without log text no file is created, which is the unreadable case. The QFile is closed at
    // the end of this block, so its content is on disk before the report reads it.
    if (c.log) {
        QFile log(store.logFilePath);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(c.log);
    }
    const CrashReportSetup setup = prepareCrashReport(store);
    const QString text = report(setup);
    EXPECT_TRUE(text.endsWith(QString::fromLatin1(c.tail))) << text.toStdString();
}

// Comparing the end of the report also catches additions: in the "off" case a log file exists, yet
// nothing may follow the "Log enabled: 0" line. When the log is appended, an empty line separates
// it from the report.
INSTANTIATE_TEST_SUITE_P(
    Logs, CrashReportLog,
    ::testing::Values(LogCase{"on", true, "12:00:00.000 line one\r\nline two\r\n",
                              "Log enabled: 1\r\n\r\n12:00:00.000 line one\r\nline two\r\n"},
                      LogCase{"off: the report ends with its last line", false, "secret\r\n",
                              "Video: no\r\nLog enabled: 0\r\n"},
                      LogCase{"on but unreadable: nothing added", true, nullptr,
                              "Log enabled: 1\r\n"}));

TEST_F(CrashReport, TheLogSettingIsReadAtTheFault) {
    // The setup is prepared while the log is off and still reports it as on, so it must look the
    // setting up in the store when writing. The store therefore has to outlive the setup.
    const CrashReportSetup setup = prepareCrashReport(store);
    store.enableLog = true; // turned on in the settings after the start
    EXPECT_TRUE(report(setup).contains(QStringLiteral("Log enabled: 1\r\n")));
}

TEST_F(CrashReport, RestartsOnlyWhenTheEngineRanAndElevenSecondsPassed) {
    std::atomic<bool> engineStarted{true};
    CrashReportSetup setup = prepareCrashReport(store);
    // The setup keeps only a pointer, so each value assigned in the loop is seen without a new
    // setup, and the flag has to live as long as the setup is used.
    setup.engineStarted = &engineStarted;
    // Ten seconds after the start is still too early and eleven is enough; sixty seconds do not
    // help when the engine never ran.
    const struct {
        bool engine;
        std::int64_t afterStart;
        bool restarts;
    } cases[] = {
        {true, 11, true},
        {true, 10, false},
        {false, 60, false},
    };
    for (const auto& c : cases) {
        engineStarted = c.engine;
        facts.time = std::time_t(store.startTime + c.afterStart);
        EXPECT_EQ(restartsAfterCrash(setup, facts), c.restarts) << c.engine << " " << c.afterStart;
    }
    setup.engineStarted = nullptr; // no probe: never
    EXPECT_FALSE(restartsAfterCrash(setup, facts));
}

TEST_F(CrashReport, TrackingInfoIsTheLocalTimeAndN) {
    const LocalZone zone("Europe/Berlin");
    CrashReportSetup setup = prepareCrashReport(store);
    setup.zone.prepare(facts.time - 3600, 1);
    // FixedText writes into this buffer. The result, 14 digits and the N, is compared by its size,
    // so no final zero is relied on.
    char buffer[32];
    FixedText text(buffer, sizeof buffer);
    appendTrackingInfo(text, setup, facts);
    EXPECT_EQ(std::string(text.data(), text.size()), "20240607143456N");
}

class CrashMessage : public ::testing::Test {
protected:
    // The language pack is not a member of the fixture, so one loaded for a message would
    // otherwise stay for later tests.
    void TearDown() override { freeLanguagePack(); }
};

// The first three inputs give no message: a shortened command, the name behind another prefix, and
// the command without anything after it.
TEST_F(CrashMessage, ComesOnlyFromItsCommandAndCarriesTheTrackingInfo) {
    EXPECT_FALSE(crashMessageFor(QStringLiteral("/crashmessag 1")));
    EXPECT_FALSE(crashMessageFor(QStringLiteral("sip:crashmessage")));
    EXPECT_FALSE(crashMessageFor(QStringLiteral("/crashmessage")));

    const std::optional<QString> message =
        crashMessageFor(QStringLiteral("/crashmessage 20240607143456N"));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->endsWith(QStringLiteral(": 20240607143456N"))) << message->toStdString();
    // A percent sign left over would mean that a placeholder in the message text was not filled.
    EXPECT_FALSE(message->contains(u'%'));

    // Anything but what the handler writes is left out.
    const std::optional<QString> odd = crashMessageFor(QStringLiteral("/crashmessage <b>x</b>"));
    // The message still appears for odd tracking text; only its angle bracket must not get
    // through.
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->contains(u'<'));
}

} // namespace
