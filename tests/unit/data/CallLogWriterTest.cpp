// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CallLogWriter.h"
#include "data/CallLog.h"

#include "app/AccountRecord.h"

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Records what the list would show.
struct RecordingList : CallLogListHooks {
    // Entries are copied in, so an event still shows the row as it was reported after later writes
    // change it. '+' marks an insert and '~' an update, in order of arrival.
    std::vector<std::pair<char, CallLogEntry>> events;
    void entryInserted(const CallLogEntry& entry) override { events.emplace_back('+', entry); }
    void entryUpdated(const CallLogEntry& entry) override { events.emplace_back('~', entry); }
};

AccountRecord accountFor(const char* domain, const char* dialingPrefix = "") {
    AccountRecord account;
    account.domain = QString::fromLatin1(domain);
    account.dialingPrefix = QString::fromLatin1(dialingPrefix);
    return account;
}

class CallLogWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = CallLog::open(dir.path() + u'/', dir.filePath(QStringLiteral("tallux.ini")));
        log->setListHooks(&list);
    }
    // Reads from the repository, not from the recorded events, so stored rows and reported rows
    // can be checked against each other. The result owns its entries: keep it in a local when more
    // than one statement needs them.
    std::vector<std::unique_ptr<CallLogEntry>> rows() { return log->repository().findAll(); }

    // Declared before the log so that it is destroyed after it; the directory must outlive the
    // database inside it.
    QTemporaryDir dir;
    std::unique_ptr<CallLog> log;
    RecordingList list;
    const AccountRecord account = accountFor("192.0.2.10");
};

} // namespace

TEST(CallLogNumber, ShowsTheHostOnlyWhenItTellsSomething) {
    struct Case {
        const char* uri;
        const char* dialingPrefix;
        const char* number;
    } cases[] = {
        {"sip:200@192.0.2.10;transport=tcp", "", "200@192.0.2.10;transport=tcp"},
        {"sip:200@192.0.2.10", "", "200"},
        {"sip:192.0.2.10", "", "192.0.2.10"},
        {"\"Bob\" <sip:200@198.51.100.7>", "", "200@198.51.100.7"},
        {"sip:200@192.0.2.10:5060", "", "200@192.0.2.10:5060"},
        {"sip:0200@192.0.2.10", "0", "200"},
        {"sip:200@192.0.2.10", "0", "200"},
        {"sip:192.0.2.10;user=phone", "", "192.0.2.10;user=phone"},
        {"sip:200@192.0.2.10,123", "", "200,123"},
        {"sip:200@example.org,second", "", "200@example.org,second"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            callLogNumber(QString::fromLatin1(c.uri), accountFor("192.0.2.10", c.dialingPrefix)),
            QString::fromLatin1(c.number))
            << c.uri;
}

TEST_F(CallLogWriterTest, OneRowPerCallIdAndOnlyWhatDiffersChanges) {
    recordCall(*log, account, QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Bob"),
               CallType::Incoming, QStringLiteral("call-1"), 1700000000);
    ASSERT_EQ(rows().size(), 1u);
    ASSERT_EQ(list.events.size(), 1u);
    EXPECT_EQ(list.events[0].first, '+');
    EXPECT_EQ(list.events[0].second, *rows().front());
    // The event has to carry the id given by the database, not the unsaved entry's zero.
    EXPECT_NE(list.events[0].second.id, 0);

    // The same report again changes nothing and tells the list nothing.
    recordCall(*log, account, QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Bob"),
               CallType::Incoming, QStringLiteral("call-1"), 1700000999);
    // The repeated report differed only in its time, 999 seconds later, and a new time alone does
    // not count as a change.
    EXPECT_EQ(list.events.size(), 1u);

    // Name and type both differ here, yet they must arrive as one update, which makes two events
    // in total with the insert.
    recordCall(*log, account, QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Robert"),
               CallType::Missed, QStringLiteral("call-1"), 1700000999);
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->name, QStringLiteral("Robert"));
    EXPECT_EQ(stored[0]->type, CallType::Missed);
    EXPECT_EQ(stored[0]->number, QStringLiteral("200"));
    EXPECT_EQ(stored[0]->time, 1700000000); // never moved by later reports
    ASSERT_EQ(list.events.size(), 2u);
    EXPECT_EQ(list.events[1].first, '~');
    EXPECT_EQ(list.events[1].second, *stored[0]);
}

TEST_F(CallLogWriterTest, InvalidCallsAreNotStored) {
    recordCall(*log, account, QStringLiteral("sip:200@192.0.2.10"), QString(), CallType::Incoming,
               QStringLiteral("no-name"), 1700000000);
    recordCall(*log, account, QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Bob"),
               CallType::Incoming, QString(), 1700000000);
    // The cast gets an out-of-range type past the compiler, so only a check at run time can refuse
    // it.
    recordCall(*log, account, QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Bob"),
               CallType(7), QStringLiteral("bad-type"), 1700000000);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(list.events.empty());

    // An update that would break a rule is not written either.
    recordCall(*log, account, QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Bob"),
               CallType::Incoming, QStringLiteral("ok"), 1700000000);
    // The call id already has a row, so this takes the update path; the empty name must leave Bob
    // in place.
    recordCall(*log, account, QStringLiteral("sip:200@192.0.2.10"), QString(), CallType::Incoming,
               QStringLiteral("ok"), 1700000000);
    EXPECT_EQ(rows().front()->name, QStringLiteral("Bob"));
}

TEST_F(CallLogWriterTest, DurationAndInfoFollowTheirCall) {
    recordCall(*log, account, QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Bob"),
               CallType::Outgoing, QStringLiteral("call-1"), 1700000000);
    // Drops the insert event, so the counts below cover updates only.
    list.events.clear();

    // A duration or info for an unknown call id neither creates a row nor reaches the list.
    setCallDuration(*log, 65, QStringLiteral("unknown"));
    setCallInfo(*log, QStringLiteral("x"), QStringLiteral("unknown"));
    EXPECT_TRUE(list.events.empty());

    setCallDuration(*log, 65, QStringLiteral("call-1"));
    setCallInfo(*log, QStringLiteral("Busy Here"), QStringLiteral("call-1"));
    setCallDuration(*log, -1, QStringLiteral("call-1")); // refused by validation
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->duration, 65);
    EXPECT_EQ(stored[0]->info, QStringLiteral("Busy Here"));
    // Three writes named call-1 but only two events follow, because the refused -1 reports nothing
    // and leaves 65 stored.
    ASSERT_EQ(list.events.size(), 2u);
    // Each update event holds the whole row, so the one for the info also shows the duration set
    // before it.
    EXPECT_EQ(list.events[1].second, *stored[0]);

    // The end of a call: both in one update.
    list.events.clear();
    setCallEnd(*log, 7, QStringLiteral("Call Ended"), QStringLiteral("call-1"));
    setCallEnd(*log, 7, QStringLiteral("x"), QStringLiteral("unknown"));
    ASSERT_EQ(list.events.size(), 1u);
    EXPECT_EQ(rows()[0]->duration, 7);
    EXPECT_EQ(rows()[0]->info, QStringLiteral("Call Ended"));
}

TEST_F(CallLogWriterTest, ProcessWideCallsWaitForTheLog) {
    // The overloads without a log argument write to the log set here. With none set, the call is
    // dropped and not queued: "early" is still absent once a log is set and "late" is stored.
    setCallLog(nullptr);
    recordCall(QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Bob"), CallType::Incoming,
               QStringLiteral("early"));
    EXPECT_TRUE(rows().empty());

    setCallLog(log.get());
    recordCall(QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Bob"), CallType::Incoming,
               QStringLiteral("late"));
    setCallDuration(12, QStringLiteral("late"));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows().front()->duration, 12);
    // This overload takes no time, so the test can only ask for one later than a fixed moment.
    EXPECT_GT(rows().front()->time, 1700000000);
    // Destroying the log also clears the process-wide pointer, so later calls find no log instead
    // of a dead one.
    log.reset();
    EXPECT_EQ(callLog(), nullptr);
}

// A full disk, a lock held too long or damage found late must not end the
// program in the middle of a call: the write is given up, the user is told
// once, and later writes work again once the database does.
TEST_F(CallLogWriterTest, ADatabaseFailureDuringACallIsToldOnceAndTheCallGoesOn) {
    setCallLog(log.get());
    ASSERT_TRUE(recordCall(QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Bob"),
                           CallType::Incoming, QStringLiteral("known"))
                    .isEmpty());
    // The triggers make SQLite abort each insert and update with this message while reads keep
    // working. They come after "known" is stored, since the insert trigger would have blocked that
    // row too.
    for (const char* statement : {"INSERT", "UPDATE"})
        log->database().exec(std::string("CREATE TRIGGER fail_") + statement + " BEFORE " +
                             statement + " ON call_log BEGIN SELECT RAISE(ABORT, " +
                             "'database or disk is full'); END;");

    // The lambdas capture nothing, so they convert to plain function pointers and reach the log
    // through the process-wide overloads. The same table runs twice, first failing and then
    // succeeding.
    struct Write {
        const char* name;
        QString (*run)();
    } writes[] = {
        {"new call",
         [] {
             return recordCall(QStringLiteral("sip:300@192.0.2.10"), QStringLiteral("Ann"),
                               CallType::Outgoing, QStringLiteral("new"));
         }},
        {"changed call",
         [] {
             // "known" has a row, so this fails in the update trigger, while "new" above fails in
             // the insert trigger.
             return recordCall(QStringLiteral("sip:200@192.0.2.10"), QStringLiteral("Robert"),
                               CallType::Missed, QStringLiteral("known"));
         }},
        {"duration",
         [] {
             return setCallDuration(42, QStringLiteral("known"));
         }},
        {"info",
         [] {
             return setCallInfo(QStringLiteral("Busy Here"), QStringLiteral("known"));
         }},
    };
    QStringList told;
    for (const Write& write : writes) {
        QString failure;
        EXPECT_NO_THROW(failure = write.run()) << write.name;
        if (!failure.isEmpty())
            told << failure;
    }
    // Four writes fail but only one returns a message. An empty result therefore does not prove
    // that a write was stored, which is why the rows are read back.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("database or disk is full")))
        << told[0].toStdString();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows().front()->name, QStringLiteral("Bob"));

    log->database().exec("DROP TRIGGER fail_INSERT; DROP TRIGGER fail_UPDATE;");
    for (const Write& write : writes)
        EXPECT_TRUE(write.run().isEmpty()) << write.name;
    // The second run has to store the values given up before: the duration and info on "known",
    // and "new" as the second row.
    const auto stored = log->repository().findByCallId(QStringLiteral("known"));
    EXPECT_EQ(stored->duration, 42);
    EXPECT_EQ(stored->info, QStringLiteral("Busy Here"));
    EXPECT_EQ(rows().size(), 2u);
    setCallLog(nullptr);
}
