// A call tab's history: lines split into their time and text, addresses
// linked, peers' words never read as markup, and lines appended to what is
// shown rather than shown anew.
#include "ui/CallHistoryView.h"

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

TEST(HistoryLines, AddressesBecomeLinks) {
    using Runs = std::vector<TextRun>;
    const struct Case {
        const char* text;
        Runs expected;
    } cases[] = {
        {"Connected", {{QStringLiteral("Connected"), {}}}},
        {"see https://example.org/a?b=1.",
         {{QStringLiteral("see "), {}},
          {QStringLiteral("https://example.org/a?b=1"),
           QStringLiteral("https://example.org/a?b=1")},
          {QStringLiteral("."), {}}}},
        {"(www.example.org), ftp://host/f",
         {{QStringLiteral("("), {}},
          {QStringLiteral("www.example.org"), QStringLiteral("http://www.example.org")},
          {QStringLiteral("), "), {}},
          {QStringLiteral("ftp://host/f"), QStringLiteral("ftp://host/f")}}},
        {"mail mailto:bob@example.org now",
         {{QStringLiteral("mail "), {}},
          {QStringLiteral("mailto:bob@example.org"), QStringLiteral("mailto:bob@example.org")},
          {QStringLiteral(" now"), {}}}},
        {"only http:// here", {{QStringLiteral("only http:// here"), {}}}},
        {"<a href=\"http://x.org\">x</a>",
         {{QStringLiteral("<a href=\""), {}},
          {QStringLiteral("http://x.org"), QStringLiteral("http://x.org")},
          {QStringLiteral("\">x</a>"), {}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textRuns(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(CallHistoryView, ShowsMarkupAsTextAndLinksAddresses) {
    CallHistoryView view;
    view.showLines(QStringLiteral("bob"), {QStringLiteral("[10:00:00]  <b>Busy</b> &amp; gone"),
                                           QStringLiteral("[10:00:01]  see www.example.org")});
    // Read as markup, the first line would lose its tags and turn &amp; into a bare ampersand; it
    // must come back letter by letter.
    EXPECT_EQ(
        view.document()->toPlainText(),
        QStringLiteral("[10:00:00]  <b>Busy</b> &amp; gone\n[10:00:01]  see www.example.org"));
    // Link targets are kept in the character formats, not in the plain text, so every fragment of
    // every block is looked at.
    QStringList anchors;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                anchors << it.fragment().charFormat().anchorHref();
    EXPECT_EQ(anchors, QStringList(QStringLiteral("http://www.example.org")));
    // Wrapped lines hang below the text, not below the time.
    const QTextBlockFormat block = view.document()->begin().blockFormat();
    EXPECT_GT(block.leftMargin(), 0);
    // The negative indent cancels the margin for a block's first line, so only the wrapped lines
    // are moved in.
    EXPECT_EQ(block.textIndent(), -block.leftMargin());
}

TEST(CallHistoryView, AppendsNewLinesAndShowsAnotherTabAnew) {
    CallHistoryView view;
    view.showLines(QStringLiteral("bob"), {QStringLiteral("[1]  a")});
    QTextCursor selection(view.document());
    // Positions 1 to 3 of "[1]  a" cover "1]", the text expected to be selected at the end.
    selection.setPosition(1);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    view.setTextCursor(selection); // what the user selected stays selected as lines arrive
    // showLines() takes all lines of the tab, not just the new ones. The first one matches what is
    // shown, so only the second is added.
    view.showLines(QStringLiteral("bob"), {QStringLiteral("[1]  a"), QStringLiteral("[2]  b")});
    EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("[1]  a\n[2]  b"));
    // The selection would not survive if the document were filled anew.
    EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("1]"));

    // A different name replaces everything shown, though the call is otherwise the same.
    view.showLines(QStringLiteral("carol"), {QStringLiteral("[3]  c")});
    EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("[3]  c"));
    // The same tab with other lines (a tab closed and opened again) is shown anew.
    view.showLines(QStringLiteral("carol"), {QStringLiteral("[4]  d")});
    EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("[4]  d"));
    view.clearLines();
    EXPECT_TRUE(view.document()->toPlainText().isEmpty());
}
