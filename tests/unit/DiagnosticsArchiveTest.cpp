// SPDX-License-Identifier: GPL-2.0-or-later
// The support bundle's parts without windows: the settings text loses its
// secrets and nothing else, a log's end starts at a line, and the archive is
// a zip open to its owner only, holding the files whole.
#include "app/DiagnosticsArchive.h"

#include "QtPrinters.h"
#include "ZipEntries.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tallux;
using tallux::testing::zipEntries;

TEST(DiagnosticsSettings, SecretsGoAndEverythingElseStays) {
    const struct {
        const char* line;
        const char* kept;
    } cases[] = {
        {"password=8f3a9c", "password=(removed)"},
        {"Password = s3cret", "Password =(removed)"},
        {"passPhrase=our phrase", "passPhrase=(removed)"},
        {"passwordSize=12", "passwordSize=12"},
        {"username=alice", "username=alice"},
        {"usersDirectory=https://bob:hunter2@dir.example/users.xml",
         "usersDirectory=https://bob:(removed)@dir.example/users.xml"},
        {"usersDirectory=https://dir.example/users.xml",
         "usersDirectory=https://dir.example/users.xml"},
        {"; password=in a comment", "; password=in a comment"},
        {"[Account1]", "[Account1]"},
    };
    for (const auto& c : cases) {
        const QString text = QStringLiteral("[Settings]\r\n") + QString::fromUtf8(c.line) +
                             QStringLiteral("\r\nlast=1\r\n");
        EXPECT_EQ(settingsWithoutSecrets(text), QStringLiteral("[Settings]\r\n") +
                                                    QString::fromUtf8(c.kept) +
                                                    QStringLiteral("\r\nlast=1\r\n"))
            << c.line;
    }
}

TEST(DiagnosticsSettings, TheFileIsReadInItsEncoding) {
    const QString text = QStringLiteral("[Settings]\r\nname=Jo\u00e3o\r\n");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(settingsFileText(utf16), text);
    EXPECT_EQ(settingsFileText("\xEF\xBB\xBF" + text.toUtf8()), text);
    EXPECT_EQ(settingsFileText(text.toUtf8()), text);
}

TEST(DiagnosticsLog, TheTailStartsAtALine) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("first line\nsecond line\nthird\n");
    file.close();
    EXPECT_EQ(fileTail(path, 1000), QByteArray("first line\nsecond line\nthird\n"));
    EXPECT_EQ(fileTail(path, 15), QByteArray("third\n")) << "a cut line is left out";
    EXPECT_EQ(fileTail(folder.filePath(QStringLiteral("none")), 10), QByteArray());
}

TEST(DiagnosticsArchive, IsAZipOpenToItsOwnerOnlyWithTheFilesWhole) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bundle.zip"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file of that name");
    old.close();
    QByteArray big;
    for (int i = 0; i < 100000; ++i)
        big += "a line of the log " + QByteArray::number(i) + '\n';
    std::vector<int> steps;
    QString error;
    ASSERT_TRUE(writeDiagnosticsArchive(
        path,
        {{QStringLiteral("version.txt"), "TALLUX 3.22.5\n"}, {QStringLiteral("sip-log.txt"), big}},
        [&](int step) { steps.push_back(step); }, error))
        << error.toStdString();
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto files = zipEntries(path);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at(QStringLiteral("version.txt")), QByteArray("TALLUX 3.22.5\n"));
    EXPECT_EQ(files.at(QStringLiteral("sip-log.txt")), big);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), 100);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

    // A folder that cannot be written: the failure is told, nothing is left.
    const QString nowhere = folder.filePath(QStringLiteral("missing/bundle.zip"));
    EXPECT_FALSE(writeDiagnosticsArchive(nowhere, {{QStringLiteral("a.txt"), "a"}}, {}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));
}
