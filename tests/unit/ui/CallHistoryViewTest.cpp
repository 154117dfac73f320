// SPDX-License-Identifier: GPL-2.0-or-later
// A call tab's history: lines split into their time and text, peers' words
// never read as markup or links, lines appended to what is shown rather than
// shown anew, and only the newest lines kept.
#include "ui/calls/CallHistoryView.h"

#include "sip/CallTabs.h"

#include "../QtPrinters.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tallux;

// A time is split off only if the line opens with a bracket and two spaces follow the closing one.
// The first such place counts, so a later "[x]" with two spaces stays in the text. With a single
// space the whole line is text and the time is empty.
TEST(HistoryLines, SplitIntoTimeAndText) {
    const struct Case {
        const char* line;
        HistoryLine expected;
    } cases[] = {
        {"[14:03:22]  Connected", {QStringLiteral("14:03:22"), QStringLiteral("Connected")}},
        {"[01/02/2026 09:00]  Call Ended",
         {QStringLiteral("01/02/2026 09:00"), QStringLiteral("Call Ended")}},
        {"[14:03:22]  [x]  y", {QStringLiteral("14:03:22"), QStringLiteral("[x]  y")}},
        {"no time", {{}, QStringLiteral("no time")}},
        {"[14:03:22] one space", {{}, QStringLiteral("[14:03:22] one space")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitHistoryLine(QString::fromUtf8(c.line)), c.expected) << c.line;
}

// Peers' words carry addresses and markup of their choosing: both stay text.
TEST(CallHistoryView, ShowsMarkupAndAddressesAsPlainText) {
    CallHistoryView view;
    view.showLines(1,
                   {QStringLiteral("[10:00:00]  <b>Busy</b> &amp; gone"),
                    QStringLiteral("[10:00:01]  see www.example.org, https://x.org/a"),
                    QStringLiteral("[10:00:02]  Call Transfer: <a href=\"http://x.org\">x</a>")});
    EXPECT_EQ(view.document()->toPlainText(),
              QStringLiteral("[10:00:00]  <b>Busy</b> &amp; gone\n[10:00:01]  see www.example.org, "
                             "https://x.org/a\n[10:00:02]  Call Transfer: <a "
                             "href=\"http://x.org\">x</a>"));
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            EXPECT_FALSE(it.fragment().charFormat().isAnchor())
                << it.fragment().text().toStdString();
    // Wrapped lines hang below the text, not below the time.
    const QTextBlockFormat block = view.document()->begin().blockFormat();
    EXPECT_GT(block.leftMargin(), 0);
    EXPECT_EQ(block.textIndent(), -block.leftMargin());
}

TEST(CallHistoryView, AppendsNewLinesAndShowsAnotherTabAnew) {
    CallHistoryView view;
    view.showLines(1, {QStringLiteral("[1]  a")});
    QTextCursor selection(view.document());
    selection.setPosition(1);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    view.setTextCursor(selection); // what the user selected stays selected as lines arrive
    view.showLines(1, {QStringLiteral("[1]  a"), QStringLiteral("[2]  b")});
    EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("[1]  a\n[2]  b"));
    EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("1]"));

    view.showLines(2, {QStringLiteral("[3]  c")});
    EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("[3]  c"));
    // A tab of the same party closed and opened again is another tab: shown anew.
    view.showLines(3, {QStringLiteral("[4]  d")});
    EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("[4]  d"));
    view.clearLines();
    EXPECT_TRUE(view.document()->toPlainText().isEmpty());
}

// A tab flooded with lines: the view keeps the tab's newest lines, appending
// only what is new, as the tab drops its oldest.
TEST(CallHistoryView, KeepsTheNewestLinesOfAFloodedTab) {
    CallTab tab;
    CallHistoryView view;
    const QDateTime start = QDateTime::currentDateTime();
    for (int i = 0; i < 3 * int(kTabHistoryLines); ++i) {
        CallTabs::addStatusLine(tab, QStringLiteral("line %1").arg(i), start.addSecs(i));
        if (i % 7 == 0 || i == 3 * int(kTabHistoryLines) - 1)
            view.showLines(1, tab.history, tab.dropped);
    }
    ASSERT_EQ(tab.history.size(), kTabHistoryLines);
    EXPECT_EQ(tab.lineCount(), 3 * kTabHistoryLines);
    EXPECT_EQ(view.document()->blockCount(), int(kTabHistoryLines));
    const QStringList shown = view.document()->toPlainText().split(u'\n');
    ASSERT_EQ(shown.size(), kTabHistoryLines);
    EXPECT_EQ(shown, tab.history);
    EXPECT_TRUE(shown.front().endsWith(QStringLiteral("line 1000")));
}
