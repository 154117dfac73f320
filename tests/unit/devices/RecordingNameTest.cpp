// SPDX-License-Identifier: GPL-2.0-or-later
// Names and folders of call recordings.
#include "devices/RecordingName.h"
#include "devices/Recorders.h"

#include "../QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace tallux;

namespace {

// The month, day, minute and second have one digit each, so the expected "20240302-140305" shows
// the zero padding, and hour 14 shows the 24-hour clock.
const QDateTime kMarch2 = QDateTime(QDate(2024, 3, 2), QTime(14, 3, 5));

struct NameCase {
    const char* what;
    QDateTime when;
    const char* remote;
    bool incoming;
    const char* account;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.what;
}

class RecordingFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(RecordingFileNameTest, NamesTheCall) {
    const NameCase& c = GetParam();
    EXPECT_EQ(recordingFileName(c.when, QString::fromUtf8(c.remote), c.incoming,
                                QString::fromUtf8(c.account)),
              QString::fromUtf8(c.expected))
        << c.what;
}

// A name is date, time, party, direction and account joined by hyphens. Each replaced character
// turns into one underscore, so "john.doe:5060" keeps its length as "john_doe_5060". An empty part
// keeps its hyphens, which leaves "--" before "outgoing" and a hyphen at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingFileNameTest,
    ::testing::Values(NameCase{"outgoing call from an account's label", kMarch2, "200", false,
                               "Office", "20240302-140305-200-outgoing-Office"},
                      NameCase{"incoming call, midnight and a single-digit month",
                               QDateTime(QDate(2023, 1, 9), QTime(0, 0, 0)), "alice", true, "Home",
                               "20230109-000000-alice-incoming-Home"},
                      NameCase{"a dot and a colon in the party", kMarch2, "john.doe:5060", true,
                               "Office", "20240302-140305-john_doe_5060-incoming-Office"},
                      NameCase{"every character that a file name must not hold", kMarch2,
                               "a/b\\c?d%e*f:g|h\"i<j>k.l m", false, "x",
                               "20240302-140305-a_b_c_d_e_f_g_h_i_j_k_l_m-outgoing-x"},
                      NameCase{"the account's label is cleaned too", kMarch2, "200", false,
                               "My Office/2", "20240302-140305-200-outgoing-My_Office_2"},
                      NameCase{"letters beyond ASCII stay", kMarch2, "José", true, "Büro",
                               "20240302-140305-José-incoming-Büro"},
                      NameCase{"an empty party or account leaves its place empty", kMarch2, "",
                               false, "", "20240302-140305--outgoing-"}));

// A caller's identity of any length: the name keeps within 200 bytes, and a
// character is never cut in two.
TEST(RecordingFileName, LongPartsAreCutToTheirShare) {
    const QString party(300, u'9');
    const QString account = QString(100, u'x') + QStringLiteral("é");
    // The extension is added before measuring, because the limit is for the whole file name. With
    // 80 bytes for the party, the fixed text takes 16 for date and time, 10 for "-incoming-" and 4
    // for ".mp3", which leaves the account at most 90 of the 200.
    const QString longest =
        recordingFileName(kMarch2, party, true, account) + QStringLiteral(".mp3");
    // Counted in UTF-8 bytes: QString::size() counts UTF-16 units and would come out too small for
    // letters such as "é".
    EXPECT_LE(longest.toUtf8().size(), 200);
    EXPECT_TRUE(longest.startsWith(QStringLiteral("20240302-140305-") +
                                   QString(kMaxNamePartBytes, u'9') +
                                   QStringLiteral("-incoming-")));
    // Two-byte letters: 40 of them fill the 80 bytes, the 41st does not fit.
    const QString letters(60, u'é');
    const QString named = recordingFileName(kMarch2, letters, false, {});
    EXPECT_EQ(named, QStringLiteral("20240302-140305-") + QString(40, u'é') +
                         QStringLiteral("-outgoing-"));
    // A letter outside the basic plane takes four bytes and two characters.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x9E");
    QString many;
    // 30 letters of four bytes make 120 bytes, more than the share of 80.
    for (int i = 0; i < 30; ++i)
        many += emoji;
    // Fields split at hyphens count from zero: 0 is the date, 1 the time, 2 the party.
    const QString cut = recordingFileName(kMarch2, many, false, {}).section(u'-', 2, 2);
    EXPECT_EQ(cut.size(), 40) << "20 whole letters";
    // A pair is a high surrogate followed by a low one, so a cut inside a letter would leave a
    // high surrogate at the end.
    EXPECT_TRUE(cut.back().isLowSurrogate());
}

struct FolderCase {
    const char* what;
    const char* path;
    const char* expected;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.what;
}

class RecordingFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(RecordingFolderTest, ResolvesAgainstTheDataFolder) {
    // The second argument is the base for relative paths: "calls/2024" becomes
    // "/data/tallux/calls/2024", while an absolute path ignores it.
    EXPECT_EQ(recordingFolder(QString::fromUtf8(GetParam().path), QStringLiteral("/data/tallux")),
              QString::fromUtf8(GetParam().expected))
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingFolderTest,
    ::testing::Values(
        FolderCase{"absolute stays", "/home/ann/Desktop/Recordings",
                   "/home/ann/Desktop/Recordings"},
        FolderCase{"a trailing slash goes", "/srv/rec/", "/srv/rec"},
        FolderCase{"relative lies in the data folder", "Recordings", "/data/tallux/Recordings"},
        FolderCase{"a relative path of folders", "calls/2024", "/data/tallux/calls/2024"},
        FolderCase{"empty is the data folder itself", "", "/data/tallux"}));

TEST(RecordingFormat, OnlyWavGivesWavEveryOtherSettingMp3) {
    EXPECT_EQ(recordingFormatOf(QStringLiteral("wav")), RecordingFormat::Wav);
    // The match is exact and case-sensitive, so "WAV" falls to MP3 just like an empty or unknown
    // setting.
    for (const char* setting : {"mp3", "", "WAV", "ogg"})
        EXPECT_EQ(recordingFormatOf(QString::fromUtf8(setting)), RecordingFormat::Mp3) << setting;
    EXPECT_EQ(recordingExtension(RecordingFormat::Wav), QStringLiteral(".wav"));
    EXPECT_EQ(recordingExtension(RecordingFormat::Mp3), QStringLiteral(".mp3"));
}

} // namespace
