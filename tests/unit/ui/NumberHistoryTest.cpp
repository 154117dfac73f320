// SPDX-License-Identifier: GPL-2.0-or-later
// The number history in the settings file: ten entries newest first, moves
// to the top, the section rewritten whole, read back up to the first gap.
#include "ui/dialpad/NumberHistory.h"
#include "app/ProfileFile.h"

#include "../QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Each test has its own folder. It must be declared before the file path, which is made from it
// when the members are initialised in order.
class NumberHistoryTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString file = folder.filePath(QStringLiteral("tallux.ini"));

    void writeFile(const QString& text) { ASSERT_TRUE(ProfileFile::parse(text).save(file)); }
    // Reads the section back from disk, not from the history object, as key=value pairs in the
    // order of the file. Stray or misordered keys therefore show up in a comparison.
    QString section() const {
        const ProfileFile doc = ProfileFile::load(file);
        QStringList lines;
        for (const QString& key : doc.keys(u"Dialed"))
            lines << key + u'=' + doc.read(u"Dialed", key);
        return lines.join(u' ');
    }
};

TEST_F(NumberHistoryTest, TheEleventhNumberPushesTheOldestOut) {
    NumberHistory history(file);
    // Adds 101 to 111. With room for ten, 111 ends up first, 102 last, and 101 is gone.
    for (int n = 1; n <= 11; ++n)
        EXPECT_TRUE(history.add(QString::number(100 + n)));
    ASSERT_EQ(history.entries().size(), NumberHistory::kMaxEntries);
    EXPECT_EQ(history.entries().first(), QStringLiteral("111"));
    EXPECT_EQ(history.entries().last(), QStringLiteral("102"));
    EXPECT_FALSE(history.entries().contains(QStringLiteral("101")));
}

TEST_F(NumberHistoryTest, AKnownNumberMovesToTheTopWithoutGrowingTheList) {
    NumberHistory history(file);
    // Added in this order the list reads 100, 200, 300. Adding 300 again lifts it from the third
    // place to the first and keeps the other two in order.
    for (const char* n : {"300", "200", "100"})
        history.add(QString::fromLatin1(n));
    EXPECT_TRUE(history.add(QStringLiteral("300"))); // the third entry
    EXPECT_EQ(history.entries(),
              (QStringList{QStringLiteral("300"), QStringLiteral("100"), QStringLiteral("200")}));
    EXPECT_FALSE(history.add(QStringLiteral("300"))) << "at the top nothing changes";
    EXPECT_EQ(history.entries().size(), 3);
}

TEST_F(NumberHistoryTest, TheSectionIsRewrittenWholeAndTheRestKept) {
    // Key 7 stands behind a gap, so it is not loaded, and saving must remove it rather than leave
    // it beside the new keys. The sections before and after must survive.
    writeFile(QStringLiteral("[Settings]\r\nvolumeInput=40\r\n[Dialed]\r\n0=old\r\n1=older\r\n"
                             "7=stray\r\n[Calls]\r\n0=keep\r\n"));
    NumberHistory history(file);
    history.load();
    history.add(QStringLiteral("new"));
    ASSERT_TRUE(history.save());
    EXPECT_EQ(section(), QStringLiteral("0=new 1=old 2=older"));
    const ProfileFile doc = ProfileFile::load(file);
    EXPECT_EQ(doc.read(u"Settings", u"volumeInput"), QStringLiteral("40"));
    EXPECT_EQ(doc.read(u"Calls", u"0"), QStringLiteral("keep"));
}

TEST_F(NumberHistoryTest, LoadingStopsAtTheFirstMissingKey) {
    // Keys are read by number, not by their order in the file, and quotes around a value are
    // dropped. Key 3 is there but empty: it is skipped without ending the list. Key 5 is missing,
    // so key 6 is not reached.
    writeFile(QStringLiteral("[Dialed]\r\n1=second\r\n0=first\r\n2=\"+4930 123\"\r\n3=\r\n"
                             "4=fifth\r\n6=after the gap\r\n"));
    NumberHistory history(file);
    history.load();
    EXPECT_EQ(history.entries(),
              (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                           QStringLiteral("+4930 123"), QStringLiteral("fifth")}));
}

TEST_F(NumberHistoryTest, AnUnreadableFileIsNeverWrittenOver) {
    // A folder at this path makes reading fail in a way that differs from a file that does not
    // exist yet. Adding still works in memory, but saving must report failure.
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file should be
    NumberHistory history(file);
    history.load();
    history.add(QStringLiteral("200"));
    EXPECT_FALSE(history.save());
    EXPECT_TRUE(QFileInfo(file).isDir());
}

} // namespace
