// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CallLog.h"
#include "data/CallLogMigration.h"

#include "DataTestFiles.h"
#include "app/ProfileFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

// Tests the call log on real SQLite files, from its table and validation rules to what happens
// when it is opened. LogFolder stands for one installation: a temporary folder in which the
// settings file and the database have fixed names. Each open() plays a program start, and that is
// when old rows are trimmed, calls are moved over from the settings and a damaged database is put
// aside. Several tests therefore close the log and open it again. Where the repository is not
// enough, they run SQL on the log's own connection.
struct LogFolder {
    QTemporaryDir dir;
    QString dataDir() const { return dir.path() + u'/'; }
    QString settings() const { return dir.filePath(QStringLiteral("tallux.ini")); }
    QString database() const { return dir.filePath(QStringLiteral("call_log.db")); }
    std::unique_ptr<CallLog> open(QString* notice = nullptr) const {
        return CallLog::open(dataDir(), settings(), notice);
    }
};

// Gives a call that passes all validation rules, so a test changes just the field it is about. The
// Call-ID is left to the caller because the table accepts each one only once.
CallLogEntry sampleEntry(const QString& callId, qint64 time = 1700000000) {
    CallLogEntry entry;
    entry.callId = callId;
    entry.number = QStringLiteral("+49 30 1234");
    entry.name = QStringLiteral("Zoë Ünal");
    entry.type = CallType::Missed;
    entry.time = time;
    entry.duration = 3725;
    entry.info = QStringLiteral("Busy Here");
    return entry;
}

} // namespace

TEST(CallLog, CreatesTheTableAndIndexWithTheirExactStatements) {
    LogFolder folder;
    auto log = folder.open();
    // SQLite keeps the text of a CREATE statement much as it was given, so even a changed blank
    // shows up here. Sorting by type downwards puts the table before the index.
    SQLite::Statement schema(log->database(),
                             "SELECT sql FROM sqlite_master WHERE name IN "
                             "('call_log', 'idx_call_log_callId_unique') ORDER BY type DESC;");
    std::vector<std::string> statements;
    while (schema.executeStep())
        statements.push_back(schema.getColumn(0).getString());
    EXPECT_EQ(statements,
              (std::vector<std::string>{
                  "CREATE TABLE call_log (id INTEGER PRIMARY KEY AUTOINCREMENT,callId TEXT NOT "
                  "NULL,number TEXT NOT NULL,name TEXT NOT NULL,type INTEGER,time INTEGER,duration "
                  "INTEGER,info TEXT NOT NULL)",
                  "CREATE UNIQUE INDEX idx_call_log_callId_unique ON call_log(callId)"}));
}

TEST(CallLog, RepositoryStoresEveryFieldAndFindsRows) {
    LogFolder folder;
    auto log = folder.open();
    ICallsRepository& repository = log->repository();

    CallLogEntry first = sampleEntry(QStringLiteral("a@host"), 5000000000); // beyond 32 bits
    // The repository gives out the id; it is copied into the entry so that whole entries can be
    // compared below.
    first.id = repository.insert(first);
    CallLogEntry second = sampleEntry(QStringLiteral("b@host"));
    second.id = repository.insert(second);
    EXPECT_GT(second.id, first.id);

    ASSERT_TRUE(repository.findByCallId(QStringLiteral("a@host")));
    EXPECT_EQ(*repository.findByCallId(QStringLiteral("a@host")), first);
    EXPECT_EQ(*repository.findById(second.id), second);
    // Call-IDs are matched with their case.
    EXPECT_FALSE(repository.findByCallId(QStringLiteral("A@HOST")));
    EXPECT_FALSE(repository.findById(999));

    second.name = QStringLiteral("Renamed");
    second.duration = 0;
    // This leaves a null string, while the column is NOT NULL, so the update has to store it as
    // empty text.
    second.info.clear();
    repository.update(second);
    EXPECT_EQ(*repository.findById(second.id), second);

    // A limit of 0 means no limit; any other takes the rows with the lowest ids.
    EXPECT_EQ(repository.findAll(0).size(), 2u);
    ASSERT_EQ(repository.findAll(1).size(), 1u);
    EXPECT_EQ(*repository.findAll(1).front(), first);

    // The unique Call-ID index is what the validation rules keep calls away from.
    EXPECT_THROW(repository.insert(sampleEntry(QStringLiteral("a@host"))), SQLite::Exception);

    // A third row, so that removeMany takes two ids and has to leave the one between them.
    const int third = repository.insert(sampleEntry(QStringLiteral("c")));
    repository.removeMany({first.id, third});
    ASSERT_EQ(repository.findAll().size(), 1u);
    repository.remove(second.id);
    EXPECT_TRUE(repository.findAll().empty());
    repository.insert(sampleEntry(QStringLiteral("d")));
    repository.removeAll();
    EXPECT_TRUE(repository.findAll().empty());
}

// SQLite returns rows without ORDER BY in whatever order it finds cheapest;
// this connection setting makes it pick the reverse of the usual one.
TEST(CallLog, FindAllGivesAscendingIdsWhateverOrderSQLitePrefers) {
    LogFolder folder;
    auto log = folder.open();
    for (int n = 0; n < 5; ++n)
        log->repository().insert(sampleEntry(QStringLiteral("call-%1").arg(n)));
    // The setting belongs to the connection, so it has to be made on the one the repository uses.
    log->database().exec("PRAGMA reverse_unordered_selects=ON;");
    std::vector<int> ids;
    for (const auto& entry : log->repository().findAll())
        ids.push_back(entry->id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
    // The limit must apply after sorting: taken from the reversed order, the two rows would be 5
    // and 4.
    ASSERT_EQ(log->repository().findAll(2).size(), 2u);
    EXPECT_EQ(log->repository().findAll(2).back()->id, 2);
}

// The rules run in a fixed order: Call-ID, type, name, number, time, duration. Some rows break two
// of them to show which is reported: with type 4 and an empty name, the message is about the type.
TEST(CallLog, ValidationStopsAtTheFirstFailingRule) {
    struct Case {
        void (*change)(CallLogEntry&);
        const char* message;
    } cases[] = {
        {[](CallLogEntry&) {}, ""},
        {[](CallLogEntry& e) { e.callId.clear(), e.name.clear(); }, "Call ID is empty"},
        {[](CallLogEntry& e) { e.type = CallType(4), e.name.clear(); }, "Invalid call type: 4"},
        {[](CallLogEntry& e) { e.type = CallType(-1); }, "Invalid call type: -1"},
        {[](CallLogEntry& e) { e.name.clear(), e.number.clear(); }, "Name is empty"},
        {[](CallLogEntry& e) { e.number.clear(), e.time = 0; }, "Phone number is empty"},
        {[](CallLogEntry& e) { e.time = 0; }, "Invalid timestamp: 0"},
        {[](CallLogEntry& e) { e.time = -5; }, "Invalid timestamp: -5"},
        {[](CallLogEntry& e) { e.duration = -1; }, "Invalid duration: -1"},
        {[](CallLogEntry& e) { e.type = CallType::AnsweredElsewhere, e.duration = 0; }, ""},
    };
    for (const Case& c : cases) {
        CallLogEntry entry = sampleEntry(QStringLiteral("id"));
        c.change(entry);
        // Filled beforehand, to show that a valid entry empties the message and does not leave an
        // old one standing.
        QString message = QStringLiteral("stale");
        // An empty expected message stands for a valid entry.
        EXPECT_EQ(validateCallLogEntry(entry, &message), *c.message == 0) << c.message;
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        // The message is optional, and the result must be the same without it.
        EXPECT_EQ(validateCallLogEntry(entry), *c.message == 0);
    }
}

// With 1003 rows the ids 1 to 3 are dropped, so the first one kept is 1003 - 1000 + 1 = 4. With
// exactly 1000 nothing is removed.
TEST(CallLog, OpeningKeepsTheNewestThousandRows) {
    struct Case {
        int rows;
        int firstKeptId;
    } cases[] = {{1003, 4}, {1000, 1}};
    for (const Case& c : cases) {
        LogFolder folder;
        {
            auto log = folder.open();
            // One transaction for all the rows; otherwise SQLite would commit after each insert,
            // which is far slower.
            log->repository().beginTransaction();
            for (int n = 0; n < c.rows; ++n)
                log->repository().insert(sampleEntry(QString::number(n)));
            log->repository().commit();
            // The limit holds from one start to the next, not while running.
            EXPECT_EQ(log->repository().findAll().size(), size_t(c.rows));
        }
        // The log above was closed at the end of its block, so this is a new start, and the
        // trimming happens here.
        auto log = folder.open();
        const auto rows = log->repository().findAll();
        ASSERT_EQ(rows.size(), 1000u) << c.rows;
        EXPECT_EQ(rows.front()->id, c.firstKeptId) << c.rows;
        EXPECT_EQ(rows.back()->id, c.rows) << c.rows;
    }
}

TEST(CallLog, LegacyValuesReadTheirFieldsOnlyWhenClosed) {
    // A field counts only when a semicolon closes it: in "100;Bob;1;1700000000;42" the duration is
    // left open and stays 0. Info may also run to the end of the text. An open number or name
    // falls back to the whole value, so "100;Bob" gives the name "100;Bob". An unknown type
    // becomes 0.
    struct Case {
        const char* value;
        const char* number;
        const char* name;
        int type;
        qint64 time;
        int duration;
        const char* info;
        const char* callId;
    } cases[] = {
        {"100;Bob;1;1700000000;42;Busy", "100", "Bob", 1, 1700000000, 42, "Busy", "7-1700000000"},
        {"12345", "12345", "12345", 0, 0, 0, "", "7-0"},
        {"100;Bob;1;1700000000;42", "100", "Bob", 1, 1700000000, 0, "", "7-1700000000"},
        {"100;Bob", "100", "100;Bob", 0, 0, 0, "", "7-0"},
        {"100;Bob;9;5;1;a;b", "100", "Bob", 0, 5, 1, "a", "7-5"},
        {"100;Bob;x; 12;;", "100", "Bob", 0, 12, 0, "", "7-12"},
    };
    for (const Case& c : cases) {
        // 7 is the key of the value in the settings; with the time it forms the Call-ID, such as
        // 7-1700000000.
        const CallLogEntry entry = parseLegacyCall(7, QString::fromLatin1(c.value));
        EXPECT_EQ(entry.number, QString::fromLatin1(c.number)) << c.value;
        EXPECT_EQ(entry.name, QString::fromLatin1(c.name)) << c.value;
        EXPECT_EQ(int(entry.type), c.type) << c.value;
        EXPECT_EQ(entry.time, c.time) << c.value;
        EXPECT_EQ(entry.duration, c.duration) << c.value;
        EXPECT_EQ(entry.info, QString::fromLatin1(c.info)) << c.value;
        EXPECT_EQ(entry.callId, QString::fromLatin1(c.callId)) << c.value;
    }
}

TEST(CallLog, FirstStartMovesTheSettingsSectionIntoAnEmptyLog) {
    LogFolder folder;
    ASSERT_TRUE(QFile::copy(fixture("calls-section.ini"), folder.settings()));
    {
        auto log = folder.open();
        const auto rows = log->repository().findAll();
        // Oldest first; key 4 is missing, so key 5 is never read.
        ASSERT_EQ(rows.size(), 3u);
        // Rows come in by time and not by key: key 2 with time 0, then key 3, then key 0 as the
        // newest.
        EXPECT_EQ(rows[0]->callId, QStringLiteral("2-0"));
        EXPECT_EQ(rows[0]->number, QStringLiteral("12345"));
        EXPECT_EQ(rows[1]->callId, QStringLiteral("3-1690000000"));
        EXPECT_EQ(rows[1]->type, CallType::Missed);
        CallLogEntry bob;
        // The log chose the id, so it is taken over; the other fields are compared with the values
        // expected from the settings.
        bob.id = rows[2]->id;
        bob.callId = QStringLiteral("0-1700000000");
        bob.number = QStringLiteral("100");
        bob.name = QStringLiteral("Bob");
        bob.type = CallType::Incoming;
        bob.time = 1700000000;
        bob.duration = 42;
        bob.info = QStringLiteral("Busy");
        EXPECT_EQ(*rows[2], bob);
    }
    // The section and its counter go once the calls are in the log, while the other settings have
    // to survive the rewrite.
    ProfileFile settings = ProfileFile::load(folder.settings());
    EXPECT_FALSE(settings.hasSection(u"Calls"));
    EXPECT_FALSE(settings.rawValue(u"Settings", u"callsLastKey"));
    EXPECT_EQ(settings.read(u"Settings", u"singleMode"), QStringLiteral("1"));
    EXPECT_EQ(settings.read(u"Shortcuts", u"0"), QStringLiteral("keep"));

    // A log with rows is never migrated into again.
    settings.write(u"Calls", u"0", QStringLiteral("999;Late;0;1800000000;0;"));
    // Puts a section with one more call back. As the log has rows now, the next start must neither
    // read nor delete it.
    settings.save(folder.settings());
    auto log = folder.open();
    EXPECT_EQ(log->repository().findAll().size(), 3u);
    EXPECT_TRUE(ProfileFile::load(folder.settings()).hasSection(u"Calls"));
}

// A migration that fails part-way (here the third row) leaves no rows behind,
// so the next start migrates everything again, and the settings file keeps
// the old log until then.
TEST(CallLog, AMigrationThatFailsPartWayLeavesNothingHalfDone) {
    LogFolder folder;
    ASSERT_TRUE(QFile::copy(fixture("calls-section.ini"), folder.settings()));
    // Makes sure the file can be written, so that if it is unchanged after the failure this is not
    // due to a read-only copy.
    QFile::setPermissions(folder.settings(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray settingsBefore = readFile(folder.settings());
    auto log = CallLog::open(folder.dataDir(), QString()); // no older log to move yet
    // The condition counts the rows already inserted in the same transaction, so it lets two
    // through and stops the third.
    log->database().exec("CREATE TRIGGER fail_third BEFORE INSERT ON call_log "
                         "WHEN (SELECT COUNT(*) FROM call_log) = 2 "
                         "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");

    EXPECT_THROW(migrateLegacyCalls(log->repository(), folder.settings()), SQLite::Exception);
    // The two rows that went in before the failure were rolled back with it.
    EXPECT_TRUE(log->repository().findAll().empty());
    EXPECT_EQ(readFile(folder.settings()), settingsBefore);
    // Nothing is left open: the log takes writes at once.
    log->repository().insert(sampleEntry(QStringLiteral("after")));
    // Empties the log again, so that the count of three below comes from the migration alone.
    log->repository().removeAll();

    log->database().exec("DROP TRIGGER fail_third;");
    // The same file now gives all three calls, which works only because the failed attempt left it
    // as it was.
    EXPECT_EQ(migrateLegacyCalls(log->repository(), folder.settings()), 3);
    EXPECT_EQ(log->repository().findAll().size(), 3u);
    EXPECT_FALSE(ProfileFile::load(folder.settings()).hasSection(u"Calls"));
}

TEST(CallLog, ADamagedFileIsKeptAsideAndAFreshLogStarted) {
    struct Case {
        const char* name;
        // Returns the damaged content; the path is for a case that has to build a real database
        // first.
        QByteArray (*bytes)(const QString& database);
    } cases[] = {
        {"random bytes",
         [](const QString&) {
             return noise(64 * 1024, 7);
         }},
        {"half a database",
         [](const QString& database) {
             {
                 // Closed at the end of the block, so that the file is complete when it is read
                 // below.
                 SQLite::Database db(database.toStdString(),
                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                 db.exec("CREATE TABLE call_log (id INTEGER PRIMARY KEY AUTOINCREMENT,callId "
                         "TEXT NOT NULL,number TEXT NOT NULL,name TEXT NOT NULL,type INTEGER,time "
                         "INTEGER,duration INTEGER,info TEXT NOT NULL);");
                 // The recursive query counts from 1 to 3000 and makes one row for each. With
                 // names of 200 characters that is at least 600 kB, so half of the file cuts off a
                 // good part of the table.
                 db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 3000) INSERT INTO call_log (callId, number, name, type, "
                         "time, duration, info) SELECT i, 'n', printf('%.200c', 'x'), 0, i, 0, "
                         "'' FROM n;");
             }
             const QByteArray whole = readFile(database);
             // The first half keeps the file header, so unlike the random bytes it still looks
             // like a database when it is opened.
             return whole.left(whole.size() / 2);
         }},
    };
    // A rollback journal left beside the damaged file. Its first byte is 0, so
    // SQLite does not play it back on its own; the repair of the kept copy
    // may need it.
    const QByteArray journal = QByteArray(1, '\0') + noise(1500, 11);
    for (const Case& c : cases) {
        LogFolder folder;
        const QByteArray damaged = c.bytes(folder.database());
        writeFile(folder.database(), damaged);
        writeFile(folder.database() + QStringLiteral("-journal"), journal);

        QString notice;
        auto log = folder.open(&notice);
        ASSERT_TRUE(log) << c.name;
        EXPECT_TRUE(log->repository().findAll().empty()) << c.name;
        EXPECT_TRUE(notice.contains(QStringLiteral("call_log.db.bad-"))) << notice.toStdString();

        // The pattern finds the database and its journal. Sorted by name the database comes first,
        // because the journal has the same name with an ending added.
        const QStringList kept =
            QDir(folder.dir.path())
                .entryList({QStringLiteral("call_log.db.bad-*")}, QDir::Files, QDir::Name);
        ASSERT_EQ(kept.size(), 2) << c.name;
        const QString keptDatabase = folder.dir.filePath(kept[0]);
        // The copy must be the damaged file byte for byte, or a later repair would start from
        // something else.
        EXPECT_EQ(readFile(keptDatabase), damaged) << c.name;
        // The journal went along, under the name SQLite looks for beside the copy.
        EXPECT_EQ(kept[1], kept[0] + QStringLiteral("-journal")) << c.name;
        EXPECT_EQ(readFile(keptDatabase + QStringLiteral("-journal")), journal) << c.name;
        // SQLite takes a journal beside a database as belonging to it, so the old one must not
        // stay next to the fresh file.
        EXPECT_FALSE(QFile::exists(folder.database() + QStringLiteral("-journal"))) << c.name;

        // The fresh log works and says nothing on the next start.
        log->repository().insert(sampleEntry(QStringLiteral("new")));
        // Closes the log first, so that the next line is a real second start.
        log.reset();
        notice = QStringLiteral("stale");
        // The row written before is still there, so the fresh file was not itself put aside.
        EXPECT_EQ(folder.open(&notice)->repository().findAll().size(), 1u);
        EXPECT_TRUE(notice.isEmpty());
    }
}

TEST(CallLog, OtherFailuresStillRaise) {
    LogFolder folder;
    // The folder does not exist, so the database cannot be created. That is not damage: the caller
    // gets the exception and not a fresh log.
    EXPECT_THROW(CallLog::open(folder.dataDir() + QStringLiteral("missing/"), folder.settings()),
                 SQLite::Exception);
}
