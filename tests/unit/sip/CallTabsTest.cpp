// SPDX-License-Identifier: GPL-2.0-or-later
// The status lines of a call tab: the time in front (with the date when the
// line is not from today), and the same text again within 2 s kept as one line.
#include "sip/CallTabs.h"

#include "../QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;

// CallTabs::addStatusLine is fed with texts and times of the test's choosing, and the history of
// the tab is then counted or read. As the time is an argument, the 2 s window is tested without
// waiting: 1999 ms still merges, 2000 ms starts a new line. A repeat moves the window along, so
// with texts at 0, 1500 and 3000 ms the last is only 1500 ms after the one before and still joins
// it.
TEST(CallTabStatusLines, StampAndRepeatedTexts) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime earlier = now.addSecs(-3600);
    const struct Case {
        const char* name;
        std::vector<std::pair<const char*, qint64>> lines; // text, ms after the first
        int expected;
    } cases[] = {
        {"same text within 2 s", {{"Ringing", 0}, {"Ringing", 1999}}, 1},
        {"same text each 1.5 s: the time moves on",
         {{"Ringing", 0}, {"Ringing", 1500}, {"Ringing", 3000}},
         1},
        {"same text after 2 s", {{"Ringing", 0}, {"Ringing", 2000}}, 2},
        {"another text at once", {{"Ringing", 0}, {"Connected", 10}}, 2},
        {"back to the first text", {{"Ringing", 0}, {"Connected", 10}, {"Ringing", 20}}, 3},
    };
    for (const Case& c : cases) {
        // A new tab for each case, so no earlier line can merge with its first one.
        CallTab tab;
        for (const auto& [text, ms] : c.lines)
            CallTabs::addStatusLine(tab, QString::fromUtf8(text), earlier.addMSecs(ms));
        EXPECT_EQ(tab.history.size(), c.expected) << c.name;
    }
}

TEST(CallTabStatusLines, TodayShowsTheTimeOtherDaysTheDateToo) {
    // The default locale belongs to the whole process, so it is kept here and put back later.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    CallTab tab;
    // Only the date makes a line today's, so this also holds when the test runs before 09:05. The
    // single digits show the leading zeros.
    const QDateTime today(QDate::currentDate(), QTime(9, 5, 7));
    const QDateTime yesterday = today.addDays(-1);
    CallTabs::addStatusLine(tab, QStringLiteral("Connected"), today);
    CallTabs::addStatusLine(tab, QStringLiteral("Call Ended"), yesterday);
    // Restored before the ASSERT, which would leave the function on failure and skip it.
    QLocale::setDefault(before);
    ASSERT_EQ(tab.history.size(), 2);
    EXPECT_EQ(tab.history[0], QStringLiteral("[09:05:07]  Connected")) << "no zone, no date";
    // The date changes from run to run, so the expected text is built with the same C locale.
    const QString day = QLocale::c().toString(yesterday.date(), QLocale::ShortFormat);
    EXPECT_TRUE(tab.history[1].startsWith(QStringLiteral("[") + day))
        << tab.history[1].toStdString();
    EXPECT_TRUE(tab.history[1].contains(QStringLiteral("09:05"))) << tab.history[1].toStdString();
}
