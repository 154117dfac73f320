// SPDX-License-Identifier: GPL-2.0-or-later
// Where the program finds its sound files: beside it in a portable folder
// or the build, in the installed sounds folder, or where a path says.
#include "devices/Sounds.h"

#include "../QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Each test gets its own temporary tree, with bin and share/tallux/sounds under one root, and the
// tree is deleted with the fixture.
class SoundFilePathTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString bin() const { return root.filePath(QStringLiteral("bin")); }
    QString installed() const { return root.filePath(QStringLiteral("share/tallux/sounds")); }

    void SetUp() override {
        QDir().mkpath(bin());
        QDir().mkpath(installed());
    }
    // An empty file is enough, as the tests compare paths and not content. A failed ASSERT leaves
    // only this function, not the test that called it.
    static void touch(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(SoundFilePathTest, BesideTheProgramComesFirst) {
    touch(bin() + QStringLiteral("/ringtone.wav"));
    // Both copies exist, so only the search order decides.
    touch(installed() + QStringLiteral("/ringtone.wav"));
    EXPECT_EQ(soundFilePath(QStringLiteral("ringtone.wav"), bin()),
              bin() + QStringLiteral("/ringtone.wav"));
}

TEST_F(SoundFilePathTest, InstalledSoundsFolderBesideTheProgramsFolder) {
    touch(installed() + QStringLiteral("/hangup.wav"));
    EXPECT_EQ(soundFilePath(QStringLiteral("hangup.wav"), bin()),
              installed() + QStringLiteral("/hangup.wav"));
}

// Nothing is created here: with no copy in either folder the result still names a path in bin.
TEST_F(SoundFilePathTest, MissingFileIsLookedForBesideTheProgram) {
    EXPECT_EQ(soundFilePath(QStringLiteral("bell.wav"), bin()),
              bin() + QStringLiteral("/bell.wav"));
}

TEST_F(SoundFilePathTest, PathWithAFolderIsTakenAsItIs) {
    // A backslash counts as a folder separator too, so "C:\bell.wav" is not joined to bin.
    for (const QString& path : {QStringLiteral("/home/ann/bell.wav"),
                                QStringLiteral("tones/bell.wav"), QStringLiteral("C:\\bell.wav")})
        EXPECT_EQ(soundFilePath(path, bin()), path);
}

} // namespace
