// SPDX-License-Identifier: GPL-2.0-or-later
// Shortcut lines as the settings file keeps them: short lines of older
// versions, old numeric types, toggles and busy lamps, and the section read
// and written whole.
#include "app/ShortcutLine.h"
#include "app/ProfileFile.h"

#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Checks the line parser and formatter against hand-built Shortcut values, then the section loader
// and saver through a real ini file in a temporary folder. The helper takes its arguments in the
// order of the fields in a line, with the later ones optional, so a case reads like the text it is
// compared with. The parser, formatter, loader and saver under test are also used together, to
// prove that what one writes another reads.
Shortcut shortcut(const char* label, const char* number, const char* type, const char* number2 = "",
                  bool blf = false, const char* label2 = "") {
    // The braces need another order than the parameters: label2 comes third and type fifth.
    return {QString::fromUtf8(label),   QString::fromUtf8(number), QString::fromUtf8(label2),
            QString::fromUtf8(number2), QString::fromUtf8(type),   blf};
}

} // namespace

namespace tallux {
// GoogleTest finds this by argument-dependent lookup, which is why it stands in tallux and not in
// the unnamed namespace.
void PrintTo(const Shortcut& s, std::ostream* os) {
    *os << formatShortcutLine(s).toStdString();
}
} // namespace tallux

// A missing type becomes "dtmf", but a type that is present and empty stays empty. Numeric types
// 0, 2 and 4 turn into names, while 12 is kept as it stands. Of the lamp values tried, "1"
// switches it on and "yes" does not.
TEST(ShortcutLine, ReadingTakesWhatTheLineHolds) {
    struct Case {
        const char* line;
        Shortcut expected;
    } cases[] = {
        {"Reception", shortcut("Reception", "", "dtmf")},
        // The number counts only when a second ";" follows it.
        {"Reception;100", shortcut("Reception", "", "dtmf")},
        {"Reception;100;call", shortcut("Reception", "100", "call")},
        {"Reception;100;0", shortcut("Reception", "100", "call")},
        {"Reception;100;4", shortcut("Reception", "100", "transfer")},
        {"Reception;100;2", shortcut("Reception", "100", "message")},
        {"Reception;100;12", shortcut("Reception", "100", "12")},
        {"Night;100;call;200", shortcut("Night", "100", "call", "200")},
        {"Night;100;call;200;1", shortcut("Night", "100", "call", "200", true)},
        {"Night;100;call;200;yes;Day", shortcut("Night", "100", "call", "200", false, "Day")},
        {"Night;100;call;200;1;Day;extra", shortcut("Night", "100", "call", "200", true, "Day")},
        {";;;;;", shortcut("", "", "", "", false, "")},
        {"", shortcut("", "", "dtmf")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseShortcutLine(QString::fromUtf8(c.line)), c.expected) << c.line;
}

TEST(ShortcutLine, WritingGivesEveryFieldAndReadsBack) {
    const Shortcut toggle = shortcut("Night", "100", "callOrBT", "200", true, "Day");
    EXPECT_EQ(formatShortcutLine(toggle), QStringLiteral("Night;100;callOrBT;200;1;Day"));
    EXPECT_EQ(parseShortcutLine(formatShortcutLine(toggle)), toggle);
    // Empty optional fields keep their separators, and a lamp that is off is written as 0.
    EXPECT_EQ(formatShortcutLine(shortcut("Door", "*5", "dtmf")),
              QStringLiteral("Door;*5;dtmf;;0;"));
}

TEST(ShortcutLine, TheSectionIsReadToTheFirstGapAndWrittenWhole) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tallux.ini"));
    ProfileFile doc;
    doc.write(u"Shortcuts", u"0", QStringLiteral("A;1;call"));
    doc.write(u"Shortcuts", u"1", QStringLiteral("B;2;dtmf"));
    doc.write(u"Shortcuts", u"3", QStringLiteral("D;4;call")); // after a gap: not read
    doc.write(u"Settings", u"enableShortcuts", QStringLiteral("1"));
    ASSERT_TRUE(doc.save(path));
    const QList<Shortcut> loaded = loadShortcuts(path);
    // Stops the test here on a wrong count, because loaded[1] is used below.
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[1], shortcut("B", "2", "dtmf"));

    QList<Shortcut> thirteen;
    // The last check needs this list to reach kMaxShortcuts, so a limit above 13 calls for more
    // entries here.
    for (int i = 0; i < 13; ++i)
        thirteen << shortcut("S", "1", "call");
    // Saving one entry over keys 0, 1 and 3 must leave key 0 alone and keep the other section.
    ASSERT_TRUE(saveShortcuts({loaded[1]}, path));
    const ProfileFile saved = ProfileFile::load(path);
    EXPECT_EQ(saved.keys(u"Shortcuts"), QStringList(QStringLiteral("0")));
    EXPECT_EQ(saved.read(u"Settings", u"enableShortcuts"), QStringLiteral("1"));
    ASSERT_TRUE(saveShortcuts(thirteen, path));
    EXPECT_EQ(loadShortcuts(path).size(), kMaxShortcuts);
}
