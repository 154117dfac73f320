// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/UpdateCheck.h"
#include "app/ProfileFile.h"

#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Checks the decisions of UpdateCheck without a network. The fake host records each URL, question
// and message, and the tests play the server by calling handleResponse with a status and a body. A
// manual check is started first with checkForUpdates(true), which marks the next answer as one to
// report; an answer without that call counts as automatic. The tests that loop over cases share
// one host, store and check, so they clear the recorded lists before each case.
class FakeUpdateHost : public UpdateCheckHost {
public:
    void sendUpdateRequest(const QString& url) override { requests << url; }
    // Title and text are joined with a bar, so one comparison covers both. The reply set in
    // answerYes decides whether the check goes on to open the address.
    bool askYesNo(const QString& title, const QString& text) override {
        questions << title + u'|' + text;
        return answerYes;
    }
    void showInformation(const QString& text) override { information << text; }
    void openUrl(const QString& url) override { opened << url; }

    bool answerYes = false;
    QStringList requests, questions, information, opened;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    FakeUpdateHost host;
    SettingsStore store;
    UpdateCheck check{host, store};

    void SetUp() override {
        // The file lies in the temporary folder, so a check time saved by a test disappears with
        // it.
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        check.programVersion = QStringLiteral("3.22.5");
        check.siteAddress = QStringLiteral("https://tallux.example");
    }

    // Builds a body as the server sends it: the address on the first line, the version on the
    // second, then the notes. The version line is closed even without notes, because a body
    // without the second line break offers nothing.
    static QByteArray answer(const char* version, const char* notes = "") {
        return QByteArray("https://dl.example/tallux-setup\n") + version + '\n' + notes;
    }
};

// The cases of the manual test hold references to these two texts, so they live at namespace level
// and outlast the table.
const QString kNoNewVersion = QStringLiteral("No new version found");
const QString kCheckFailed =
    QStringLiteral("The check for updates failed: the update server could not be reached.");

} // namespace

TEST_F(UpdateCheckTest, AsksOnlyForAHigherDottedQuadVersion) {
    const struct {
        const char* offered;
        bool asks;
    } cases[] = {
        {"3.22.5", false},    {"3.22.6", true},      {"3.23", true},
        {"3.300", false},     {"3.22.4", false},     {"4", true},
        {"3.22.5.1", true},   {"3.22.5.1.1", false}, // more than four parts
        {" 3.22.6 \r", true}, {"3.22.x", false},     {"3..23", false},
        {"", false},          {"-4", false},
    };
    for (const auto& c : cases) {
        host.questions.clear();
        check.handleResponse(200, answer(c.offered));
        EXPECT_EQ(host.questions.size(), c.asks ? 1 : 0) << c.offered;
    }
    // The list is not cleared in the loop, so this one line covers all the cases.
    EXPECT_TRUE(host.information.isEmpty()) << "automatic checks report nothing";
}

// A manual check tells its outcome once: no newer version, or that the
// server could not be asked (never "no new version" for a failure).
TEST_F(UpdateCheckTest, AManualCheckWithoutQuestionSaysSoOnce) {
    const struct {
        const char* name;
        int status;
        QByteArray body;
        bool asks;
        // Compared only when no question is expected. In the first row it merely gives the
        // reference something to bind to.
        const QString& told;
    } cases[] = {
        {"newer version", 200, answer("3.23"), true, kNoNewVersion},
        {"no answer", 0, QByteArray(), false, kCheckFailed},
        {"error status", 404, answer("3.23"), false, kCheckFailed},
        {"not an address", 200, "ftp://dl.example/x\n3.23\n", false, kNoNewVersion},
        {"no second line break", 200, "https://dl.example/x\n3.23", false, kNoNewVersion},
        {"same version", 200, answer("3.22.5"), false, kNoNewVersion},
    };
    for (const auto& c : cases) {
        host.questions.clear();
        host.information.clear();
        check.checkForUpdates(true);
        // The status is judged before the body: 404 with a newer version in the body is still a
        // failed check. A body that came with 200 but cannot be used counts as no new version.
        check.handleResponse(c.status, c.body);
        EXPECT_EQ(host.questions.size(), c.asks ? 1 : 0) << c.name;
        EXPECT_EQ(host.information, c.asks ? QStringList() : QStringList{c.told}) << c.name;
        check.handleResponse(0, {}); // the flag went with the first answer
        // Status 0 means failure, so a flag still set would add a message here: 1 instead of 0
        // after a question, 2 instead of 1 otherwise.
        EXPECT_EQ(host.information.size(), c.asks ? 0 : 1) << c.name;
    }
}

TEST_F(UpdateCheckTest, TheQuestionCarriesTheNotesAndYesOpensTheAddress) {
    host.answerYes = true;
    // The blanks and carriage returns around the address and version, and the line end after the
    // notes, must be gone from what the user sees and what is opened.
    check.handleResponse(200, "https://dl.example/tallux-setup \r\n 3.23 \r\n"
                              "Faster start.\nNew ringtones ♪\r\n");
    EXPECT_EQ(host.questions,
              QStringList{QStringLiteral("TALLUX Update Available|Do you want to update now?\n\n"
                                         "Faster start.\nNew ringtones ♪")});
    EXPECT_EQ(host.opened, QStringList{QStringLiteral("https://dl.example/tallux-setup")});

    host.questions.clear();
    host.opened.clear();
    host.answerYes = false;
    check.handleResponse(200, answer("3.23"));
    // Without notes the text stops after the sentence, with no blank lines hanging below it.
    EXPECT_EQ(host.questions,
              QStringList{QStringLiteral("TALLUX Update Available|Do you want to update now?")});
    EXPECT_TRUE(host.opened.isEmpty());
}

// Portable wins over the package flag: with both set the type is portable, with the package alone
// msi, with neither exe. The site gives only scheme, host and port; its own path is replaced, so
// /other/path disappears and a closing slash is not doubled.
TEST_F(UpdateCheckTest, TheRequestNamesVersionClientAndInstallationKind) {
    const struct {
        QString site;
        bool portable;
        bool installedByPackage;
        QString url;
    } cases[] = {
        {QStringLiteral("https://tallux.example"), true, true,
         QStringLiteral("https://tallux.example/softphone-update.txt"
                        "?version=3.22.5&client=TALLUX&lang=&type=portable&lite=1")},
        {QStringLiteral("http://127.0.0.1:8080/other/path"), false, true,
         QStringLiteral("http://127.0.0.1:8080/softphone-update.txt"
                        "?version=3.22.5&client=TALLUX&lang=&type=msi&lite=1")},
        {QStringLiteral("https://www.tallux.example/"), false, false,
         QStringLiteral("https://www.tallux.example/softphone-update.txt"
                        "?version=3.22.5&client=TALLUX&lang=&type=exe&lite=1")},
    };
    for (const auto& c : cases) {
        check.siteAddress = c.site;
        store.portable = c.portable;
        store.installedByPackage = c.installedByPackage;
        EXPECT_EQ(check.requestUrl(), c.url);
    }
}

TEST_F(UpdateCheckTest, AutomaticChecksFollowTheInterval) {
    constexpr qint64 kDay = 86400;
    constexpr qint64 kLastCheck = 1700000000;
    const struct {
        const char* interval;
        double daysLater;
        bool checks;
    } cases[] = {
        {"monthly", 29, false},   {"monthly", 31, true},   {"never", 5000, false},
        {"always", 0, true},      {"daily", 0.9, false},   {"daily", 1.1, true},
        {"", 6, false},           {"", 8, true},           {"fortnightly", 8, true},
        {"quarterly", 89, false}, {"quarterly", 91, true},
    };
    for (const auto& c : cases) {
        host.requests.clear();
        // A time saved by an earlier row would otherwise still be in the file, and a row without a
        // check could not expect "none".
        QFile::remove(store.iniFilePath);
        store.updatesInterval = QString::fromLatin1(c.interval);
        store.checkUpdatesTime = int(kLastCheck);
        const qint64 now = kLastCheck + qint64(c.daysLater * kDay);

        check.autoCheckForUpdates(now);

        // Read from the file and not from the store, to show that the check itself saved the time.
        const QString saved = ProfileFile::load(store.iniFilePath)
                                  .read(u"Global", u"checkUpdatesTime", QStringLiteral("none"));
        SCOPED_TRACE(std::string(c.interval) + " after " + std::to_string(c.daysLater) + " days");
        if (c.checks) {
            ASSERT_EQ(host.requests.size(), 1);
            EXPECT_TRUE(host.requests[0].contains(u"/softphone-update.txt?version="));
            // The time is noted when the request goes out; no answer has been handed in at this
            // point.
            EXPECT_EQ(store.checkUpdatesTime, now);
            EXPECT_EQ(saved, QString::number(now));
        } else {
            EXPECT_TRUE(host.requests.isEmpty());
            EXPECT_EQ(store.checkUpdatesTime, kLastCheck);
            EXPECT_EQ(saved, QStringLiteral("none"));
        }
    }
    // A build without a site never checks by itself.
    check.siteAddress.clear();
    store.updatesInterval = QStringLiteral("always");
    host.requests.clear();
    // With "always" and 1000 days gone by a check would be due, so only the empty address can hold
    // it back.
    check.autoCheckForUpdates(kLastCheck + 1000 * kDay);
    EXPECT_TRUE(host.requests.isEmpty());
}
