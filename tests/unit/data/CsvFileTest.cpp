// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CsvFile.h"

#include "DataTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

// Checks reading and writing of CSV at three levels: splitting one line into fields, text files
// with their encodings and line ends, and records that may run over several lines. Files go to
// temporary folders, written either by the code under test or as raw bytes, and are then read back
// or compared byte for byte. The helper here opens a file and gathers lines until reading fails,
// so an empty list means a file without lines, while a list with one empty string means a single
// blank line.
QStringList readAllLines(const QString& path) {
    TextFile file;
    EXPECT_TRUE(file.open(path, TextFile::Mode::Read));
    QStringList lines;
    QString line;
    while (file.readLine(line))
        lines.append(line);
    return lines;
}

} // namespace

TEST(CsvLine, SplitsByTheDialect) {
    struct Case {
        const char* line;
        QStringList fields;
    } cases[] = {
        {"a,b,c", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"\"a,b\",\"\"\"q\"\"\",plain",
         {QStringLiteral("a,b"), QStringLiteral("\"q\""), QStringLiteral("plain")}},
        // A trailing comma adds nothing; an empty quoted field does.
        {"a,b,", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a,b,\"\"", {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {"a,,b", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {",a", {QString(), QStringLiteral("a")}},
        {"", {}},
        {"   ", {}},
        // Only the ends of the whole line lose their spaces.
        {"  lead , mid , trail  ",
         {QStringLiteral("lead "), QStringLiteral(" mid "), QStringLiteral(" trail")}},
        // One character after a closing quote goes, whatever it is.
        {"\"x\"y,z", {QStringLiteral("x"), QString(), QStringLiteral("z")}},
        {"\"x\";z", {QStringLiteral("x"), QStringLiteral("z")}},
        // An unclosed quote runs to the end of the line.
        {"a,\"open, still", {QStringLiteral("a"), QStringLiteral("open, still")}},
        {"\"\"\"\"", {QStringLiteral("\"")}},
        {"quote\"inside,b", {QStringLiteral("quote\"inside"), QStringLiteral("b")}},
    };
    // Shared by the cases and filled beforehand: splitting has to replace the old content, also
    // for a blank line, which yields no fields at all.
    QStringList record{QStringLiteral("left over")};
    for (const Case& c : cases) {
        splitCsvLine(QString::fromUtf8(c.line), record);
        EXPECT_EQ(record, c.fields) << c.line;
    }
}

TEST(CsvFile, WritesQuotedFieldsAndReadsThemBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    const QStringList fields{QStringLiteral("a,b"), QStringLiteral("\"q\""),
                             QStringLiteral("plain")};
    const QStringList second{QStringLiteral("Zoë 日本"), QString(), QStringLiteral("x")};
    {
        CsvFile file;
        ASSERT_TRUE(file.open(path, TextFile::Mode::Write));
        EXPECT_TRUE(file.writeRecord(fields));
        EXPECT_TRUE(file.writeRecord(second));
        EXPECT_TRUE(file.close());
    }
    // The file starts with the UTF-8 mark and its lines end in LF. Fields with a comma or a quote
    // are quoted, with inner quotes doubled; the others, the empty one included, are written bare.
    EXPECT_EQ(readFile(path), QByteArray("\xEF\xBB\xBF\"a,b\",\"\"\"q\"\"\",plain\n") +
                                  QStringLiteral("Zoë 日本,,x\n").toUtf8());

    CsvFile file;
    ASSERT_TRUE(file.open(path, TextFile::Mode::Read));
    QStringList record;
    ASSERT_TRUE(file.readRecord(record));
    // The first field comes back without the mark, which would otherwise stand in front of its
    // text.
    EXPECT_EQ(record, fields);
    ASSERT_TRUE(file.readRecord(record));
    EXPECT_EQ(record, second);
    EXPECT_FALSE(file.readRecord(record));
    EXPECT_TRUE(file.byteOrderMarkSeen());
}

// Whatever a field holds comes back as it was written, one record per record.
TEST(CsvFile, FieldsWithLineBreaksAndEdgeSpacesRoundTrip) {
    // Spaces at the ends of a line are dropped when a line is split, so "  leading" and "trailing
    // " survive only if they are written in quotes. Line breaks need quotes as well, and each kind
    // (LF, CR LF, a lone CR) has to come back unchanged.
    const std::vector<QStringList> records = {
        {QStringLiteral("first line\nsecond line"), QStringLiteral("after")},
        {QStringLiteral("windows\r\nbreak"), QStringLiteral("lone\rreturn"), QStringLiteral("x")},
        {QStringLiteral("  leading"), QStringLiteral("mid  "), QStringLiteral("trailing  ")},
        {QStringLiteral("\n"), QStringLiteral("\"quoted\"\nand, comma\n"), QStringLiteral("\t")},
        {QStringLiteral("ends with a break\n"), QStringLiteral("\nstarts with one")},
        {QStringLiteral("one"), QStringLiteral("two\n\n\nthree"), QString(),
         QStringLiteral("four\nfive")},
        {QStringLiteral("plain"), QStringLiteral("last")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("breaks.csv"));
    {
        CsvFile file;
        ASSERT_TRUE(file.open(path, TextFile::Mode::Write));
        for (const QStringList& record : records)
            EXPECT_TRUE(file.writeRecord(record));
        ASSERT_TRUE(file.close());
    }
    // The break stands as it is inside the quotes, so this one record takes two lines of the file.
    EXPECT_TRUE(readFile(path).startsWith("\xEF\xBB\xBF\"first line\nsecond line\",after\n"));
    CsvFile file;
    ASSERT_TRUE(file.open(path, TextFile::Mode::Read));
    QStringList record;
    for (const QStringList& expected : records) {
        ASSERT_TRUE(file.readRecord(record)) << expected.join(u'|').toStdString();
        EXPECT_EQ(record, expected);
    }
    // No record is left over: none of the breaks inside fields was taken for the end of a record.
    EXPECT_FALSE(file.readRecord(record));
}

// A quoted field runs on over lines only when it closes as a writer closes it;
// files with a stray quote read as they always did.
TEST(CsvFile, QuotedFieldsSpanLinesOnlyWhenTheyCloseProperly) {
    // Puts one line more than kMaxQuotedLines between the opening and the closing quote, so the
    // field is not joined although it closes properly.
    QString pastTheLimit = QStringLiteral("a,\"opened\n");
    for (int n = 0; n < kMaxQuotedLines + 1; ++n)
        pastTheLimit += QStringLiteral("line\n");
    pastTheLimit += QStringLiteral("closed\",b\n");
    // What the text above reads as: a record for each line. The last one keeps its quote as plain
    // text, because a quote that does not open the field has no special meaning.
    QStringList manyLines{QStringLiteral("a|opened")};
    for (int n = 0; n < kMaxQuotedLines + 1; ++n)
        manyLines << QStringLiteral("line");
    manyLines << QStringLiteral("closed\"|b");

    // A quote closes a field when a comma or the end of the line follows. In "closed by a stray
    // quote" the next quote has a 1 after it, so the opening line is read alone, its field running
    // to the line end. Reading then goes on with the very next line, so Name "1",2 is still a
    // record of its own and nothing is skipped.
    struct Case {
        const char* name;
        QString text;
        QStringList records; // fields joined by "|"
    } cases[] = {
        {"spans two lines",
         QStringLiteral("a,\"one\ntwo\",b\nc\n"),
         {QStringLiteral("a|one\ntwo|b"), QStringLiteral("c")}},
        {"keeps CR LF inside",
         QStringLiteral("a,\"one\r\ntwo\"\r\nb\r\n"),
         {QStringLiteral("a|one\r\ntwo"), QStringLiteral("b")}},
        {"two spanning fields",
         QStringLiteral("\"1\n2\",\"3\n4\"\nz"),
         {QStringLiteral("1\n2|3\n4"), QStringLiteral("z")}},
        {"doubled quote at a line end stays inside",
         QStringLiteral("\"say \"\"\nhi\"\"\",x\n"),
         {QStringLiteral("say \"\nhi\"|x")}},
        {"never closed",
         QStringLiteral("a,\"open\nb,c\n"),
         {QStringLiteral("a|open"), QStringLiteral("b|c")}},
        {"closed by a stray quote",
         QStringLiteral("x,\"open\nName \"1\",2\n3,4\n"),
         {QStringLiteral("x|open"), QStringLiteral("Name \"1\"|2"), QStringLiteral("3|4")}},
        {"unclosed at the end of the file", QStringLiteral("a,\"open"), {QStringLiteral("a|open")}},
        {"closes past the limit", pastTheLimit, manyLines},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeFile(path, c.text.toUtf8());
        CsvFile file;
        ASSERT_TRUE(file.open(path, TextFile::Mode::Read));
        QStringList read;
        QStringList record;
        while (file.readRecord(record))
            read << record.join(u'|');
        // Records are joined by "/" and fields by "|", so a wrong split shows in the message as
        // well as a wrong text.
        EXPECT_EQ(read.join(u'/').toStdString(), c.records.join(u'/').toStdString()) << c.name;
    }
}

// The same lines in every encoding and line end the reader accepts. A long
// line makes the reader cross its buffer boundaries.
TEST(CsvFile, EncodingsAndLineEndsReadAlike) {
    // The letter takes two bytes in UTF-8 and in UTF-16 alike, which makes the line about 300,000
    // bytes long. A buffer boundary can then fall inside a character, and both halves have to be
    // put together again.
    const QString longLine = QString(150000, u'ä') + QStringLiteral(",end");
    // The blank line has to be kept as a line, and "last" has to be read whether or not a line end
    // follows it. A final line end adds no further line.
    const QStringList lines{QStringLiteral("Name,Number"), QStringLiteral("Zoë,+49 30 1234"),
                            QString(), longLine, QStringLiteral("last")};
    const QString lf = lines.join(u'\n');
    const QString crlf = lines.join(QStringLiteral("\r\n"));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool utf16;
    } cases[] = {
        {"UTF-8", lf.toUtf8(), false},
        {"UTF-8 CR LF, final LF", (crlf + QStringLiteral("\r\n")).toUtf8(), false},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + lf.toUtf8(), false},
        {"UTF-16 with mark", utf16le(crlf, true), true},
        {"UTF-16 without mark", utf16le(lf + u'\n', false), true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeFile(path, c.bytes);
        // Opened just to ask for the detected encoding, which for the last case has to be found
        // without a mark; the lines are read through a second file object.
        TextFile file;
        ASSERT_TRUE(file.open(path, TextFile::Mode::Read));
        EXPECT_EQ(file.isUtf16(), c.utf16) << c.name;
        EXPECT_EQ(readAllLines(path), lines) << c.name;
    }
}

TEST(CsvFile, ReadsEdgesOfFiles) {
    // A lone LF is one blank line, while an empty file has none. The UTF-16 bytes carry their
    // length, 5, because they contain a zero byte, and the literal is split so that the "a" is not
    // taken into the hex escape; the half character at the end is dropped. In the invalid UTF-8,
    // the stray byte and the cut sequence each become one replacement character.
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"empty", QByteArray(), {}},
        {"only a mark", QByteArray("\xEF\xBB\xBF"), {}},
        {"one LF", QByteArray("\n"), {QString()}},
        {"CR without LF stays", QByteArray("a\rb\r"), {QStringLiteral("a\rb\r")}},
        {"no final LF", QByteArray("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"mark only at the start",
         QByteArray("\xEF\xBB\xBFx\n\xEF\xBB\xBFy"),
         {QStringLiteral("x"), QStringLiteral("\uFEFFy")}},
        {"UTF-16 odd last byte",
         QByteArray("\xFF\xFE"
                    "a\0b",
                    5),
         {QStringLiteral("a")}},
        {"one byte", QByteArray("x"), {QStringLiteral("x")}},
        {"invalid UTF-8", QByteArray("a\xFF\xC3z"), {QStringLiteral("a\uFFFD\uFFFDz")}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeFile(path, c.bytes);
        EXPECT_EQ(readAllLines(path), c.lines) << c.name;
    }
}

TEST(CsvFile, SeekingToTheStartSkipsTheMarkAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seek.csv"));
    writeFile(path, utf16le(QStringLiteral("first\nsecond\n"), true));
    TextFile file;
    ASSERT_TRUE(file.open(path, TextFile::Mode::Read));
    QString line;
    ASSERT_TRUE(file.readLine(line));
    ASSERT_TRUE(file.readLine(line));
    // Two lines have been read by now. If the mark were not skipped a second time, "first" would
    // come back with it in front.
    file.seekToStart();
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, QStringLiteral("first"));
}

TEST(CsvFile, WritesOtherEncodings) {
    QTemporaryDir dir;
    // Code page 1252 has the euro sign at 0x80 but neither the Chinese character nor the emoji.
    // Each of them becomes a single #, although the emoji takes two UTF-16 units.
    const QString text = QStringLiteral("€ x 中 😀\n");
    struct Case {
        const char* name;
        bool utf16;
        quint32 codePage;
        QByteArray expected;
    } cases[] = {
        {"cp1252", false, 1252, QByteArray("\x80 x # #\n")},
        {"utf16", true, kCodePageUtf8, utf16le(text, true)},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        TextFile file;
        ASSERT_TRUE(file.open(path, TextFile::Mode::Write));
        // The encoding is chosen after opening and before the first text. Opening itself must not
        // write a mark, as the expected bytes for code page 1252 have none.
        file.setUtf16(c.utf16);
        file.setCodePage(c.codePage);
        file.writeText(text);
        // Closed before the comparison, so that text still held in memory is in the file.
        file.close();
        EXPECT_EQ(readFile(path), c.expected) << c.name;
    }
}

TEST(CsvFile, FailsToOpenWhatIsNotThere) {
    QTemporaryDir dir;
    CsvFile file;
    EXPECT_FALSE(file.open(dir.filePath(QStringLiteral("missing.csv")), TextFile::Mode::Read));
    // Opening for writing does not create missing folders.
    EXPECT_FALSE(
        file.open(dir.filePath(QStringLiteral("no/such/folder.csv")), TextFile::Mode::Write));
    QStringList record;
    // After a failed open the same object can still be called: reading and writing report failure.
    EXPECT_FALSE(file.readRecord(record));
    EXPECT_FALSE(file.writeRecord({QStringLiteral("x")}));
}
