// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FileConditions.h"
#include "QtPrinters.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

using tallux::ProfileFile;
using namespace tallux::test;

namespace {

// Builds the bytes of a settings file: the mark FF FE, then the string's 16-bit units copied as
// they lie in memory, two bytes each. The copy agrees with the little-endian mark only on a
// little-endian machine. The length 2 is given explicitly so that the mark is taken as raw bytes.
QByteArray utf16le(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// An ASSERT leaves only the function it stands in: when the open fails here the test is marked as
// failed, but the calling test goes on. The data reaches the disk when `file` is destroyed at the
// end of the function, so callers may read the path at once.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with bytes that are not empty.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ProfileFile, ReadsValuesByTheProfileRules) {
    // One text covers all rules at once. It mixes CRLF and bare LF line ends, and the `long` value
    // has 300 characters so that the length limit can be seen at work.
    const ProfileFile doc =
        ProfileFile::parse(QStringLiteral("[Settings]\r\n"
                                          "plain=value\r\n"
                                          "  spaced  =   around   \r\n"
                                          "quoted=\"  inner spaces  \"\r\n"
                                          "halfQuoted=\"open\r\n"
                                          "empty=\r\n"
                                          "MixedCase=yes\r\n"
                                          "equals=a=b\r\n"
                                          "long=") +
                           QString(300, u'x') + QStringLiteral("\r\n[other]\nunix=lf\n"));
    // `maxLength` cuts the value: the 300 characters come back as 255 with a limit of 255, and
    // whole with 1040. A key that is present but empty gives an empty string, not the fallback.
    // Only a full pair of quotes is taken off, so `"open` keeps its single quote.
    struct Case {
        const char* section;
        const char* key;
        QString expected;
        int maxLength;
    } cases[] = {
        {"Settings", "plain", QStringLiteral("value"), 255},
        {"Settings", "spaced", QStringLiteral("around"), 255},
        {"Settings", "quoted", QStringLiteral("  inner spaces  "), 255},
        {"Settings", "halfQuoted", QStringLiteral("\"open"), 255},
        {"Settings", "empty", QString(), 255},
        {"settings", "mixedcase", QStringLiteral("yes"), 255},
        {"Settings", "equals", QStringLiteral("a=b"), 255},
        {"Settings", "long", QString(255, u'x'), 255},
        {"Settings", "long", QString(300, u'x'), 1040},
        {"Settings", "missing", QStringLiteral("fallback"), 255},
        {"Other", "unix", QStringLiteral("lf"), 255},
        {"Missing", "plain", QStringLiteral("fallback"), 255},
    };
    // The fallback is a word found nowhere in the text, so a row that expects it proves that the
    // section or the key was not found.
    for (const Case& c : cases)
        EXPECT_EQ(doc.read(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                           QStringLiteral("fallback"), c.maxLength),
                  c.expected)
            << c.section << "/" << c.key;
}

TEST(ProfileFile, WritingKeepsOrderAndLinesItDoesNotKnow) {
    ProfileFile doc = ProfileFile::parse(QStringLiteral(
        "; comment\r\n[Global]\r\nversion=1\r\n[Settings]\r\nnot an entry\r\na=1\r\nb=2\r\n"));
    // Names match without regard to case, and the spelling already in the file stays: writing `A`
    // changes the line `a=1` to `a=10`.
    doc.write(u"settings", u"A", QStringLiteral("10"));
    doc.write(u"Settings", u"c", QStringLiteral("3"));
    // A line break inside a value would split the entry in two. Each break character becomes a
    // space, so CR and LF leave the two spaces seen in `two  lines`. The section does not exist
    // yet and is added at the end.
    doc.write(u"Account1", u"label", QStringLiteral("two\r\nlines"));
    doc.removeKey(u"Settings", u"b");
    EXPECT_EQ(doc.text(),
              QStringLiteral("; comment\r\n[Global]\r\nversion=1\r\n[Settings]\r\n"
                             "not an entry\r\na=10\r\nc=3\r\n[Account1]\r\nlabel=two  lines\r\n"));
    doc.removeSection(u"ACCOUNT1");
    EXPECT_FALSE(doc.hasSection(u"Account1"));
    // `not an entry` stays in the text but has no equals sign, so it is not listed among the keys.
    EXPECT_EQ(doc.keys(u"Settings"), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
}

TEST(ProfileFile, SurvivesBadFilesAndKeepsWhatItCanRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    // The junk follows from the index alone, so a failure can be repeated: index 0 gives 0, index
    // 1 gives 7919 % 251 = 138.
    QByteArray junk(4096, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919) % 251);
    // The cut at 27 bytes falls inside a character: 2 bytes of mark, 20 for the two whole lines, 4
    // for `ot`, and half of the `h`. The line before the cut must still be readable. `d` is the
    // fallback, expected where no `k` can be found.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString key;
        QString expected;
    } cases[] = {
        {"odd length", utf16le(QStringLiteral("[S]\r\nk=v\r\n")) + 'x', QStringLiteral("k"),
         QStringLiteral("v")},
        {"truncated inside a line", utf16le(QStringLiteral("[S]\r\nk=v\r\nother=abc")).left(27),
         QStringLiteral("k"), QStringLiteral("v")},
        {"binary junk", QByteArray("\xFF\xFE", 2) + junk, QStringLiteral("k"), QStringLiteral("d")},
        {"very long line",
         utf16le(QStringLiteral("[S]\r\nk=") + QString(100000, u'v') +
                 QStringLiteral("\r\nz=1\r\n")),
         QStringLiteral("z"), QStringLiteral("1")},
        {"only a byte-order mark", QByteArray("\xFF\xFE", 2), QStringLiteral("k"),
         QStringLiteral("d")},
    };
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        ProfileFile doc = ProfileFile::load(path);
        EXPECT_EQ(doc.read(u"S", c.key, QStringLiteral("d")), c.expected) << c.name;
        // A save keeps what was read, junk included.
        doc.write(u"S", u"added", QStringLiteral("1"));
        ASSERT_TRUE(doc.save(path)) << c.name;
        const ProfileFile again = ProfileFile::load(path);
        // The comparison is with the text in memory after the write, not with the input bytes, so
        // a half character at the end of the input need not come back.
        EXPECT_EQ(again.text(), doc.text()) << c.name;
    }
}

TEST(ProfileFile, SavesUtf16WithByteOrderMarkAndCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    ProfileFile doc;
    doc.write(u"Settings", u"name", QStringLiteral("Grüße"));
    ASSERT_TRUE(doc.save(path));
    // Comparing whole files also catches a missing mark, a bare LF or a second copy of the
    // section.
    EXPECT_EQ(readFile(path), utf16le(QStringLiteral("[Settings]\r\nname=Grüße\r\n")));
    EXPECT_FALSE(doc.save(dir.filePath(QStringLiteral("missing/folder/t.ini"))));
}

// Callers must tell "no file yet" from "a file that cannot be read": writing
// defaults over the second would lose what it holds. A pipe is never opened
// (the read would block).
TEST(ProfileFile, LoadTellsAMissingFileFromAnUnreadableOne) {
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("regular.ini"));
    writeFile(regular, utf16le(QStringLiteral("[S]\r\nk=v\r\n")));
    const QString unreadable = dir.filePath(QStringLiteral("unreadable.ini"));
    writeFile(unreadable, utf16le(QStringLiteral("[S]\r\nk=v\r\n")));
    // Mode 0200 lets the owner write but not read. This is the dangerous case, as a store that
    // took the file for missing could still overwrite it.
    setFileMode(unreadable, 0200);
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    QDir().mkpath(folder);
    const QString pipe = dir.filePath(QStringLiteral("pipe.ini"));
    // Without the pipe the last row would find no file at all, so the test stops here if it cannot
    // be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    WithoutFileRights noRights;
    struct Case {
        QString path;
        ProfileFile::FileState state;
        const char* value;
    } cases[] = {
        {regular, ProfileFile::FileState::Read, "v"},
        {dir.filePath(QStringLiteral("missing.ini")), ProfileFile::FileState::Missing, "d"},
        {unreadable, ProfileFile::FileState::Unreadable, "d"},
        {folder, ProfileFile::FileState::Unreadable, "d"},
        {pipe, ProfileFile::FileState::Unreadable, "d"},
    };
    for (const Case& c : cases) {
        if (c.path == unreadable && !WithoutFileRights::cannotRead(unreadable))
            continue; // file permissions do not apply here
        // Starts as `Read`, so a load that forgot to set the state would fail each row that
        // expects another one.
        ProfileFile::FileState state = ProfileFile::FileState::Read;
        const ProfileFile doc = ProfileFile::load(c.path, &state);
        EXPECT_EQ(state, c.state) << c.path.toStdString();
        EXPECT_EQ(doc.read(u"S", u"k", QStringLiteral("d")), QString::fromLatin1(c.value));
    }
}

TEST(ProfileFile, SavedFilesAreOpenToTheirOwnerOnly) {
    // With this mask a file created in the ordinary way gets 0666 less 022, that is 0644, so the
    // 0600 below must come from `save` itself.
    FixedUmask mask(022);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    ProfileFile doc;
    doc.write(u"Account1", u"password", QStringLiteral("enciphered"));
    ASSERT_TRUE(doc.save(path));
    EXPECT_EQ(fileMode(path), 0600);
    setFileMode(path, 0644); // as an older version left it
    ASSERT_TRUE(doc.save(path));
    EXPECT_EQ(fileMode(path), 0600);
}
