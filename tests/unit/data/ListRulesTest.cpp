// SPDX-License-Identifier: GPL-2.0-or-later
// How the call log and contacts lists show and order rows: durations, the
// time of day against the date, sorting by every column in both directions
// with the tie-breaking by name, and starred contacts first.
#include "data/CallLogListRules.h"
#include "data/ContactsListRules.h"

#include "../QtPrinters.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Builds small sets of rows from literals and pins down how they are shown, ordered and filtered.
// The sort functions reorder vectors of pointers in place; for the call log, order reduces the
// result to ids that a table can state, while the contacts tests compare flags or the pointers
// themselves. Only the test of the time texts touches shared state, the default locale, which it
// sets to the C locale when it ends.
CallLogEntry entry(int id, const char* name, const char* number, qint64 time, int duration,
                   const char* info = "") {
    CallLogEntry e;
    e.id = id;
    e.name = QString::fromUtf8(name);
    e.number = QString::fromUtf8(number);
    e.time = time;
    e.duration = duration;
    e.info = QString::fromUtf8(info);
    return e;
}

QList<int> order(const std::vector<const CallLogEntry*>& rows) {
    QList<int> ids;
    for (const CallLogEntry* row : rows)
        ids << row->id;
    return ids;
}

} // namespace

// Zero and negative durations give an empty text. Minutes are padded only after an hour: 65 is
// "1:05", but 3725 is "1:02:05". Hours run on past a day, so 86461 is "24:01:01".
TEST(CallLogListRulesTest, Durations) {
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {{0, ""},           {-5, ""},          {5, "0:05"},
                 {65, "1:05"},      {600, "10:00"},    {3599, "59:59"},
                 {3600, "1:00:00"}, {3725, "1:02:05"}, {86400 + 61, "24:01:01"}};
    for (const Case& c : cases)
        EXPECT_EQ(callDurationText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(CallLogListRulesTest, TodayShowsTheTimeOtherDaysTheDateToo) {
    // The date's layout follows the default locale, so it is fixed here to get the same text on
    // every machine.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Built as local time and then turned into seconds, which keeps the expected clock time right
    // in whatever time zone the test runs.
    const QDateTime noon(QDate(2024, 3, 9), QTime(12, 34, 56));
    const qint64 time = noon.toSecsSinceEpoch();
    EXPECT_EQ(callTimeText(time, QDate(2024, 3, 9)), QStringLiteral("12:34:56"));
    EXPECT_EQ(callTimeText(time, QDate(2024, 3, 10)), QStringLiteral("09.03.24 12:34:56"));
    // Just before midnight is still the day before.
    const qint64 lateEvening = QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59)).toSecsSinceEpoch();
    EXPECT_EQ(callTimeText(lateEvening, QDate(2024, 3, 10)), QStringLiteral("09.03.24 23:59:59"));
    QLocale::setDefault(QLocale::c());
}

// Descending is not ascending read backwards, because ties are still ordered by ascending name.
// Rows 3 and 4 share the time 2000, and Al (4) comes before Bob (3) both ways. Rows 1 and 3 also
// share the name, so under duration and name they keep the order they started in.
TEST(CallLogListRulesTest, SortingByEachColumn) {
    const CallLogEntry a = entry(1, "Bob", "200", 1000, 65, "busy");
    const CallLogEntry b = entry(2, "alice", "100", 3000, 0, "");
    const CallLogEntry c = entry(3, "Bob", "300", 2000, 65, "Busy");
    const CallLogEntry d = entry(4, "Al", "200", 2000, 3725, "busy");
    struct Case {
        int column;
        bool ascending;
        QList<int> ids;
    } cases[] = {
        {kCallLogTime, true, {1, 4, 3, 2}},  // equal times: by name
        {kCallLogTime, false, {2, 4, 3, 1}}, // names stay ascending on ties
        {kCallLogDuration, true, {2, 1, 3, 4}},
        {kCallLogDuration, false, {4, 1, 3, 2}},
        {kCallLogName, true, {4, 1, 3, 2}}, // code units: upper case before lower
        {kCallLogName, false, {2, 1, 3, 4}},
        {kCallLogNumber, true, {2, 4, 1, 3}}, // "200" twice: Al before Bob
        {kCallLogNumber, false, {3, 4, 1, 2}},
        {kCallLogInfo, true, {2, 3, 4, 1}},
        {kCallLogInfo, false, {4, 1, 3, 2}},
    };
    for (const Case& sorting : cases) {
        // Filled anew for each case, so that full ties do not depend on the sort before.
        std::vector<const CallLogEntry*> rows = {&a, &b, &c, &d};
        sortCallLogRows(rows, sorting.column, sorting.ascending);
        EXPECT_EQ(order(rows), sorting.ids)
            << sorting.column << (sorting.ascending ? " up" : " down");
    }
}

TEST(ContactsListRulesTest, StarredComeFirstWhateverTheColumnAndDirection) {
    auto make = [](const char* name, const char* number, bool starred, const char* info) {
        Contact contact;
        contact.name = QString::fromUtf8(name);
        contact.number = QString::fromUtf8(number);
        contact.starred = starred;
        contact.info = QString::fromUtf8(info);
        return contact;
    };
    Contact zed = make("Zed", "100", true, "Busy");
    Contact amy = make("Amy", "300", false, "Online");
    Contact bea = make("Bea", "200", false, "Away");
    Contact cid = make("Cid", "200", true, "");
    // Checks only the grouping, for each column and direction; the exact order within the groups
    // follows below.
    for (int column : {kContactsName, kContactsNumber, kContactsInfo}) {
        for (bool ascending : {true, false}) {
            std::vector<Contact*> rows = {&amy, &zed, &bea, &cid};
            sortContactRows(rows, column, ascending);
            EXPECT_TRUE(rows[0]->starred && rows[1]->starred && !rows[2]->starred &&
                        !rows[3]->starred)
                << column << ascending;
        }
    }
    std::vector<Contact*> rows = {&amy, &zed, &bea, &cid};
    sortContactRows(rows, kContactsName, true);
    EXPECT_EQ(rows, (std::vector<Contact*>{&cid, &zed, &amy, &bea}));
    // Sorts the rows as the previous call left them. Within each group the numbers differ, so that
    // order has no influence: 200 before 100 among the starred, 300 before 200 among the others.
    sortContactRows(rows, kContactsNumber, false);
    EXPECT_EQ(rows, (std::vector<Contact*>{&cid, &zed, &amy, &bea}));
    sortContactRows(rows, kContactsInfo, true);
    EXPECT_EQ(rows, (std::vector<Contact*>{&cid, &zed, &bea, &amy}));
}

TEST(ContactsListRulesTest, TheFilterLooksAtNameAndNumberInAnyCase) {
    Contact bob;
    bob.name = QStringLiteral("Bob Marley");
    bob.number = QStringLiteral("sip:BOB@example.org");
    // Holds a text found in neither name nor number, so the filter "bobby" shows that info is not
    // searched.
    bob.info = QStringLiteral("bobby");
    struct Case {
        const char* filter;
        bool shown;
    } cases[] = {{"", true},         {"bob", true},    {"MARLEY", true},
                 {"@EXAMPLE", true}, {"bobby", false}, {"alice", false}};
    for (const Case& c : cases)
        EXPECT_EQ(contactMatches(bob, QString::fromLatin1(c.filter)), c.shown) << c.filter;
    bob.starred = true;
    bob.presenceImage = 4;
    EXPECT_EQ(contactIconIndex(bob), 11);
}
