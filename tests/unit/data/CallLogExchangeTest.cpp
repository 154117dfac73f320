// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CallLogExchange.h"
#include "data/CallLog.h"

#include "DataTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

using namespace tallux;
using namespace tallux::test;

namespace {

// Local time is the process's; these tests fix it and put it back.
class FixedTimeZone {
public:
    // The old value is read in the initialisers, before the body overwrites it.
    explicit FixedTimeZone(const char* zone)
        : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; without it, conversions could go on using the zone
        // read earlier.
        tzset();
    }
    ~FixedTimeZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    // qgetenv gives an empty value both for an unset and for an empty variable, so this tells the
    // destructor whether to restore or to remove it.
    bool m_had;
};

// Gives each test an empty log in a folder of its own. The folder is declared before the log, so
// the log is closed before its files are deleted.
class CallLogExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // No settings file exists under this name, so there are no older calls to move in.
        log = CallLog::open(dir.path() + u'/', dir.filePath(QStringLiteral("tallux.ini")));
    }
    ICallsRepository& repository() { return log->repository(); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Inserts a call and returns it with the id the repository gave it, so that a test can compare
    // it later with what was read back.
    CallLogEntry add(const char* callId, CallType type, const QString& name, const QString& number,
                     qint64 time, int duration, const QString& info) {
        CallLogEntry entry{0,   QString::fromLatin1(callId), number, name, type, time, duration,
                           info};
        entry.id = repository().insert(entry);
        return entry;
    }

    QTemporaryDir dir;
    std::unique_ptr<CallLog> log;
};

} // namespace

TEST_F(CallLogExchange, ExportsCsvWithWordsAndTimes) {
    // In this notation the sign is reversed: -1 is one hour east of UTC. Summer time runs from the
    // last Sunday in March to the last Sunday in October, so 22:13:20Z in November becomes
    // 23:13:20, and 00:53:20Z in June becomes 02:53:20. The rules are in the string, so no zone
    // database is needed.
    FixedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    add("c1", CallType::Incoming, QStringLiteral("Bob, \"the\" builder"), QStringLiteral("200"),
        1700000000, 3725, QStringLiteral("Busy"));
    // 9 is none of the known types; the export writes it as answered_elsewhere.
    add("c2", CallType(9), QStringLiteral("Zoë"), QStringLiteral("300"), 1688000000, 0, QString());
    // 2 to the power of 32, plus 5: cut to 32 bits it would become 5 and land in 1970 instead of
    // 2106.
    add("c3", CallType::Outgoing, QStringLiteral("Late"), QStringLiteral("400"), 4294967296 + 5, 1,
        QString());
    add("c4", CallType::Missed, QStringLiteral("Filtered out"), QStringLiteral("500"), 1700000000,
        0, QString());
    add("c5", CallType::AnsweredElsewhere, QStringLiteral("ann"), QStringLiteral("600"), 1700000000,
        0, QString());

    ASSERT_TRUE(exportCallLogCsv(repository(), QString(), path("all.csv")));
    // Compared byte for byte: the byte order mark comes first, a field with commas or quotes is
    // quoted with its quotes doubled, and names are in UTF-8.
    EXPECT_EQ(readFile(path("all.csv")),
              QByteArray("\xEF\xBB\xBF"
                         "ID,Type,Name,Number,Timestamp,UTC Time,Local Time,Duration,Info\n"
                         "c1,incoming,\"Bob, \"\"the\"\" builder\",200,1700000000,"
                         "2023-11-14T22:13:20Z,2023-11-14 23:13:20,3725,Busy\n") +
                  QStringLiteral("c2,answered_elsewhere,Zoë,300,1688000000,2023-06-29T00:53:20Z,"
                                 "2023-06-29 02:53:20,0,\n")
                      .toUtf8() +
                  "c3,outgoing,Late,400,4294967301,2106-02-07T06:28:21Z,2106-02-07 07:28:21,1,\n"
                  "c4,missed,Filtered out,500,1700000000,2023-11-14T22:13:20Z,"
                  "2023-11-14 23:13:20,0,\n"
                  "c5,answered_elsewhere,ann,600,1700000000,2023-11-14T22:13:20Z,"
                  "2023-11-14 23:13:20,0,\n");

    // The filter matches name or number, in any case.
    ASSERT_TRUE(exportCallLogCsv(repository(), QStringLiteral("BOB"), path("bob.csv")));
    // The title line and Bob's row. The next filter, 00, is part of all five numbers and gives six
    // lines.
    EXPECT_EQ(readFile(path("bob.csv")).count('\n'), 2);
    ASSERT_TRUE(exportCallLogCsv(repository(), QStringLiteral("00"), path("00.csv")));
    EXPECT_EQ(readFile(path("00.csv")).count('\n'), 6);
}

TEST_F(CallLogExchange, ExportsXml) {
    // With no offset, UTC and local time show the same clock time and differ only in how they are
    // written.
    FixedTimeZone zone("UTC0");
    add("c1", CallType::Incoming, QStringLiteral("Bob & <Co> \"x\""), QStringLiteral("200"),
        1700000000, 42, QStringLiteral("Busy"));
    add("c2", CallType::Missed, QStringLiteral("Ann"), QStringLiteral("300"), 1700000001, 0,
        QString());
    ASSERT_TRUE(exportCallLogXml(repository(), QStringLiteral("ann"), path("ann.xml")));
    // The first line ends in a carriage return and line feed, the others in a line feed alone.
    // Bob's call is left out by the filter.
    EXPECT_EQ(readFile(path("ann.xml")),
              QByteArray("<?xml version=\"1.0\"?>\r\n<calls>\n\t<call id=\"c2\" type=\"missed\" "
                         "name=\"Ann\" number=\"300\" timestamp=\"1700000001\" "
                         "utcTime=\"2023-11-14T22:13:21Z\" localTime=\"2023-11-14 22:13:21\" "
                         "duration=\"0\" info=\"\" />\n</calls>\n"));
    ASSERT_TRUE(exportCallLogXml(repository(), QString(), path("all.xml")));
    // Ampersand, less-than and quote are escaped; greater-than may stand as it is in an attribute.
    EXPECT_TRUE(readFile(path("all.xml"))
                    .contains("name=\"Bob &amp; &lt;Co> &quot;x&quot;\" number=\"200\""));
    // The folder does not exist, so the file cannot be created and both exports return false.
    EXPECT_FALSE(exportCallLogXml(repository(), QString(), path("missing/folder.xml")));
    EXPECT_FALSE(exportCallLogCsv(repository(), QString(), path("missing/folder.csv")));
}

TEST_F(CallLogExchange, ExportThenImportKeepsEveryField) {
    // A braced list is evaluated from left to right, so the calls are inserted in this order and
    // findAll returns them in it. The values are those that a careless export or import would
    // change: quotes, a line break inside a field, blanks at the ends, other scripts and times
    // past 32 bits.
    const std::vector<CallLogEntry> original = {
        add("c1", CallType::Incoming, QStringLiteral("Bob, \"the\" builder"),
            QStringLiteral("+49 30"), 1700000000, 3725, QStringLiteral("Busy, \"really\"")),
        add("c2", CallType::Missed, QStringLiteral("Zoë 日本"),
            QStringLiteral("sip:x@y;transport=tls"), 1, 0, QString()),
        // After January 2038, beyond 32 bits.
        add("c3", CallType::AnsweredElsewhere, QStringLiteral("Late"), QStringLiteral("400"),
            4102444800, 12, QStringLiteral("two\nlines")),
        add("c4", CallType::Outgoing, QStringLiteral(" Spaced "), QStringLiteral("500"), 2147483648,
            1, QStringLiteral(" trailing ")),
    };
    ASSERT_TRUE(exportCallLogCsv(repository(), QString(), path("log.csv")));

    // A second log in its own folder: in the first one each Call-ID exists already and nothing
    // would be added.
    QTemporaryDir other;
    auto empty = CallLog::open(other.path() + u'/', other.filePath(QStringLiteral("tallux.ini")));
    const CallLogImport result = importCallLogCsv(empty->repository(), path("log.csv"));
    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.added, int(original.size()));
    const auto imported = empty->repository().findAll();
    ASSERT_EQ(imported.size(), original.size());
    for (size_t n = 0; n < original.size(); ++n) {
        CallLogEntry expected = original[n];
        // The receiving log gives out its own ids, so the id is taken over before the comparison;
        // the other fields must match.
        expected.id = imported[n]->id;
        EXPECT_EQ(*imported[n], expected);
    }

    // A second import of the same file finds every Call-ID already there.
    const CallLogImport again = importCallLogCsv(empty->repository(), path("log.csv"));
    EXPECT_EQ(again.added, 0);
    // Known calls are counted as skipped and are not an error, so importing a file twice does no
    // harm.
    EXPECT_EQ(again.skipped, int(original.size()));
    EXPECT_EQ(empty->repository().findAll().size(), original.size());
}

// The exports write words; numbers are what other files and older versions have.
TEST_F(CallLogExchange, ImportReadsTypeWordsAndNumbersAnd64BitTimes) {
    // Type words are read in any case, and an unknown word becomes outgoing. Blanks before a
    // number are passed over and reading stops at the first character that is no digit, so
    // 1700000000x gives 1700000000. A number too large for 64 bits becomes the largest possible
    // value.
    struct Case {
        const char* type;
        const char* timestamp;
        CallType expectedType;
        qint64 expectedTime;
    } cases[] = {
        {"outgoing", "1700000000", CallType::Outgoing, 1700000000},
        {"incoming", "4102444800", CallType::Incoming, 4102444800},
        {"missed", " 2147483648", CallType::Missed, 2147483648},
        {"answered_elsewhere", "9223372036854775807", CallType::AnsweredElsewhere,
         std::numeric_limits<qint64>::max()},
        {"Missed", "99999999999999999999", CallType::Missed, std::numeric_limits<qint64>::max()},
        {"1", "1700000000", CallType::Incoming, 1700000000},
        {" 3 ", "1700000000x", CallType::AnsweredElsewhere, 1700000000},
        {"unknown", "1700000000", CallType::Outgoing, 1700000000},
    };
    // Duration and Info are missing from the titles, so an import must do without them.
    QByteArray csv = "ID,Type,Name,Number,Timestamp\n";
    int n = 0;
    for (const Case& c : cases)
        csv += "row" + QByteArray::number(n++) + ",\"" + c.type + "\",Bob,200,\"" + c.timestamp +
               "\"\n";
    writeFile(path("types.csv"), csv);
    const CallLogImport result = importCallLogCsv(repository(), path("types.csv"));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    // Counts from zero again, so each case finds the row written for it: row0 for the first, row1
    // for the second.
    n = 0;
    for (const Case& c : cases) {
        const auto entry = repository().findByCallId(QStringLiteral("row%1").arg(n++));
        ASSERT_TRUE(entry) << c.type;
        EXPECT_EQ(entry->type, c.expectedType) << c.type;
        EXPECT_EQ(entry->time, c.expectedTime) << c.timestamp;
    }
}

TEST_F(CallLogExchange, ImportReportsAndAddsNothingOnError) {
    add("existing", CallType::Incoming, QStringLiteral("Old"), QStringLiteral("1"), 1600000000, 0,
        QString());
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
        int added;
    } cases[] = {
        {"second row without name",
         "Number,Name,ID,Timestamp,Type,Extra\n"
         "200,Bob,a,1700000000,1,x\n"
         "300,,b,1700000001,0\n"
         "400,Carol,c,1700000002,1\n",
         "Error in line 3\r\n\r\nName is empty\r\n\r\n300,,b,1700000001,0", 0},
        {"no Timestamp column", "ID,Type,Name,Number,Time\na,1,Bob,200,1\n",
         "The received data cannot be recognized", 0},
        {"titles are case-sensitive", "id,type,name,number,timestamp\n",
         "The received data cannot be recognized", 0},
        {"bad type", "ID,Type,Name,Number,Timestamp\na,-3,Bob,200,1\n",
         "Error in line 2\r\n\r\nInvalid call type: -3\r\n\r\na,-3,Bob,200,1", 0},
        {"short row keeps defaults", "ID,Type,Name,Number,Timestamp,Duration\na,1,Bob\n",
         "Error in line 2\r\n\r\nPhone number is empty\r\n\r\na,1,Bob", 0},
        {"empty file", "", "", 0},
        {"header only", "ID,Type,Name,Number,Timestamp\n", "", 0},
        {"numbers read like C",
         "ID,Type,Name,Number,Timestamp,Duration\n"
         "n, +2x,Bob,200, 1700000000s,-0\n"
         "existing,1,Dup,1,1,0\n",
         "", 1},
    };
    for (const Case& c : cases) {
        const QString file = path(c.name);
        writeFile(file, c.bytes);
        const CallLogImport result = importCallLogCsv(repository(), file);
        EXPECT_EQ(result.error, QString::fromUtf8(c.error)) << c.name;
        EXPECT_EQ(result.added, c.added) << c.name;
        // The cases share one log that starts with one call. Only the last case adds a row, so a
        // row left behind by an earlier one would upset the counts after it.
        EXPECT_EQ(repository().findAll().size(), size_t(1 + c.added)) << c.name;
    }
    const auto parsed = repository().findByCallId(QStringLiteral("n"));
    ASSERT_TRUE(parsed);
    // " +2x" was read as 2, and the letter after the time was dropped in the same way.
    EXPECT_EQ(parsed->type, CallType::Missed);
    EXPECT_EQ(parsed->time, 1700000000);
    // The row with a known Call-ID was skipped; it did not overwrite the stored call.
    EXPECT_EQ(repository().findByCallId(QStringLiteral("existing"))->name, QStringLiteral("Old"));

    EXPECT_FALSE(importCallLogCsv(repository(), path("missing.csv")).opened);
}

// Files that are not what they claim: a clear result, and the log as it was.
TEST_F(CallLogExchange, ImportSurvivesBadFiles) {
    // One call is there beforehand, so the count at the end shows both that nothing was added and
    // that nothing was lost.
    add("existing", CallType::Incoming, QStringLiteral("Old"), QStringLiteral("1"), 1600000000, 0,
        QString());
    QByteArray valid = "ID,Type,Name,Number,Timestamp,Duration,Info\n";
    for (int n = 0; n < 100; ++n)
        valid += "id" + QByteArray::number(n) + ",1,Name \"" + QByteArray::number(n) +
                 "\",200,1700000000,5,\"quoted, info\n";
    // 50 MB: a valid header, 50 000 good rows of 1 kB, and then one bad row.
    QByteArray big = "ID,Type,Name,Number,Timestamp,Info\n";
    const QByteArray padding(1000, 'p');
    for (int n = 0; n < 50000; ++n)
        big += "big" + QByteArray::number(n) + ",0,Name,200,1700000000," + padding + '\n';
    // The bad row comes last, after everything before it has been read, and is 900000 bytes long
    // to test how much of it the message repeats.
    big += "last,0,,200,1700000000," + QByteArray(900000, 'q') + '\n';

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* errorStart;
    } cases[] = {
        {"truncated", valid.left(valid.indexOf("id50,") + 8), "Error in line 52\r\n\r\nPhone"},
        {"binary", noise(256 * 1024, 3), "The received data cannot be recognized"},
        {"utf-16 looking binary", QByteArray("A\0B\0\n\0", 6) + noise(4096, 5),
         "The received data cannot be recognized"},
        {"one huge line", QByteArray(50 * 1024 * 1024, 'x'),
         "The received data cannot be recognized"},
        {"50 MB ending in a bad row", big, "Error in line 50002"},
    };
    for (const Case& c : cases) {
        const QString file = path(c.name);
        writeFile(file, c.bytes);
        const CallLogImport result = importCallLogCsv(repository(), file);
        // Only the start is compared, because the text of the row can follow it.
        EXPECT_TRUE(result.error.startsWith(QString::fromLatin1(c.errorStart)))
            << c.name << ": " << result.error.left(200).toStdString();
        // A message has to stay short enough to show, even when the row it quotes is huge.
        EXPECT_LT(result.error.size(), 1200) << c.name;
        EXPECT_EQ(repository().findAll().size(), 1u) << c.name;
        // Removed at once, so that files of 50 MB do not pile up until the folder goes.
        QFile::remove(file);
    }
}
