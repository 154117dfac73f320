#include "data/CCSVFile.h"

#include "DataTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

QStringList readAllLines(const QString& path) {
    CStdioFileEx file;
    EXPECT_TRUE(file.open(path, CStdioFileEx::Mode::Read));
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
        CCSVFile file;
        ASSERT_TRUE(file.open(path, CStdioFileEx::Mode::Write));
        EXPECT_TRUE(file.writeRecord(fields));
        EXPECT_TRUE(file.writeRecord(second));
        EXPECT_TRUE(file.close());
    }
    EXPECT_EQ(readFile(path), QByteArray("\xEF\xBB\xBF\"a,b\",\"\"\"q\"\"\",plain\n") +
                                  QStringLiteral("Zoë 日本,,x\n").toUtf8());

    CCSVFile file;
    ASSERT_TRUE(file.open(path, CStdioFileEx::Mode::Read));
    QStringList record;
    ASSERT_TRUE(file.readRecord(record));
    EXPECT_EQ(record, fields);
    ASSERT_TRUE(file.readRecord(record));
    EXPECT_EQ(record, second);
    EXPECT_FALSE(file.readRecord(record));
    EXPECT_TRUE(file.byteOrderMarkSeen());
}

TEST(CsvFile, ALineBreakInAFieldSplitsTheRecord) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("break.csv"));
    {
        CCSVFile file;
        ASSERT_TRUE(file.open(path, CStdioFileEx::Mode::Write));
        file.writeRecord({QStringLiteral("one\ntwo"), QStringLiteral("three")});
    }
    CCSVFile file;
    ASSERT_TRUE(file.open(path, CStdioFileEx::Mode::Read));
    QStringList record;
    ASSERT_TRUE(file.readRecord(record));
    EXPECT_EQ(record, QStringList{QStringLiteral("one")});
    ASSERT_TRUE(file.readRecord(record));
    EXPECT_EQ(record, (QStringList{QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_FALSE(file.readRecord(record));
}

// The same lines in every encoding and line end the reader accepts. A long
// line makes the reader cross its buffer boundaries.
TEST(CsvFile, EncodingsAndLineEndsReadAlike) {
    const QString longLine = QString(150000, u'ä') + QStringLiteral(",end");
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
        CStdioFileEx file;
        ASSERT_TRUE(file.open(path, CStdioFileEx::Mode::Read));
        EXPECT_EQ(file.isUtf16(), c.utf16) << c.name;
        EXPECT_EQ(readAllLines(path), lines) << c.name;
    }
}

TEST(CsvFile, ReadsEdgesOfFiles) {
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
    CStdioFileEx file;
    ASSERT_TRUE(file.open(path, CStdioFileEx::Mode::Read));
    QString line;
    ASSERT_TRUE(file.readLine(line));
    ASSERT_TRUE(file.readLine(line));
    file.seekToStart();
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, QStringLiteral("first"));
}

TEST(CsvFile, WritesOtherEncodings) {
    QTemporaryDir dir;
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
        CStdioFileEx file;
        ASSERT_TRUE(file.open(path, CStdioFileEx::Mode::Write));
        file.setUtf16(c.utf16);
        file.setCodePage(c.codePage);
        file.writeText(text);
        file.close();
        EXPECT_EQ(readFile(path), c.expected) << c.name;
    }
}

TEST(CsvFile, FailsToOpenWhatIsNotThere) {
    QTemporaryDir dir;
    CCSVFile file;
    EXPECT_FALSE(file.open(dir.filePath(QStringLiteral("missing.csv")), CStdioFileEx::Mode::Read));
    EXPECT_FALSE(
        file.open(dir.filePath(QStringLiteral("no/such/folder.csv")), CStdioFileEx::Mode::Write));
    QStringList record;
    EXPECT_FALSE(file.readRecord(record));
    EXPECT_FALSE(file.writeRecord({QStringLiteral("x")}));
}
