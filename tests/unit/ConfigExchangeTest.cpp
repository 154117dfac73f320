// SPDX-License-Identifier: GPL-2.0-or-later
// Configuration export and import between two installations: what the
// export file holds (byte-order mark, version, renumbered accounts,
// enciphered passwords), and an import into an empty installation that
// brings every exported key across.
#include "app/ConfigExchange.h"
#include "app/ProfileFile.h"
#include "app/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "PortableInstallation.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Runs configuration exports and imports between portable installations made for each test, then
// compares what the files and the stores hold. Accounts saved in a source store go through
// exportConfiguration into an ini file in a separate temporary folder, and importConfiguration
// brings them from there into a target store. The strings that exchangeEntries lists are the
// selection handed to both calls, so a listing comes before each of them. Results are read in two
// ways: ProfileFile shows the text as stored, with passwords enciphered, and loadAccount gives the
// record with its password in clear.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A portable installation of its own with its settings loaded.
struct Installation : tallux::testing::PortableInstallation {
    SettingsStore store;
    // The base class is built before the store, so environment() can be used here. EXPECT_TRUE is
    // used because ASSERT_TRUE returns from the function, which a constructor does not allow.
    Installation() { EXPECT_TRUE(store.load(environment())); }
};

AccountRecord account(const char* user, const char* password, const char* label = "") {
    return tallux::testing::accountWithEveryField(user, password, label);
}

class ConfigExchangeTest : public ::testing::Test {
protected:
    Installation source;
    // Declared before the export path because members are initialised in this order and the path
    // is built from this folder. The folder and the export in it go away with the fixture.
    QTemporaryDir outside;
    QString exported = outside.filePath(QStringLiteral("exported.ini"));

    void SetUp() override {
        SettingsStore& store = source.store;
        store.singleMode = true;
        store.ringingSound = QStringLiteral("bell.wav");
        store.forwarding = QStringLiteral("all");
        store.forwardingNumber = QStringLiteral("555");
        store.enableLocalAccount = true;
        // Bob is the active account here, while the import test expects account 1 to be active in
        // the target. The different numbers show that the import sets this value itself and does
        // not copy it.
        store.accountId = 2;
        ASSERT_TRUE(store.saveAccount(1, account("alice", "s3cret-a", "Office")));
        ASSERT_TRUE(store.saveAccount(2, account("bob", "s3cret-b")));
        AccountRecord local = account("", "", "Direct");
        local.hasCredentials = false;
        ASSERT_TRUE(store.saveAccount(0, local));
        // The store is written out before the file is loaded again below, so the shortcuts are
        // added to a file that already holds these settings.
        ASSERT_TRUE(store.save());
        ProfileFile doc = ProfileFile::load(source.iniPath());
        // Shortcuts go straight into the file with three fields and a number as type, to give the
        // export an old form to convert.
        doc.write(u"Shortcuts", u"0", QStringLiteral("Reception;100;0"));
        doc.write(u"Shortcuts", u"1", QStringLiteral("Support;200;1"));
        ASSERT_TRUE(doc.save(source.iniPath()));
    }
};

} // namespace

TEST_F(ConfigExchangeTest, TheExportFileHoldsTheChosenPartsWithAccountsRenumbered) {
    // An empty path lists the store's own accounts, and the last argument set to true includes the
    // local account, numbered 0.
    const QStringList entries = exchangeEntries(source.store, {}, true);
    ASSERT_EQ(entries, (QStringList{QStringLiteral("0: Direct"), QStringLiteral("1: Office"),
                                    QStringLiteral("2: bob@example.org")}));
    // Bob first, then the local account, then Alice.
    ASSERT_TRUE(exportConfiguration(source.store, exported, {entries[2], entries[0], entries[1]},
                                    true, true));

    const QByteArray bytes = readFile(exported);
    // The raw bytes are checked for the UTF-16 little-endian mark, FF FE, which values read
    // through ProfileFile would not show.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    const ProfileFile doc = ProfileFile::load(exported);
    EXPECT_EQ(doc.read(u"Global", u"version"), QStringLiteral("3.22.5"));
    // Numbers follow the order of the selection, not the old numbers: bob goes from 2 to 1 and
    // alice from 1 to 2. The local account stays 0 wherever it stands in the list and uses up no
    // number, so there is no Account3.
    EXPECT_EQ(doc.read(u"Account1", u"username"), QStringLiteral("bob"));
    EXPECT_EQ(doc.read(u"Account2", u"username"), QStringLiteral("alice"));
    EXPECT_EQ(doc.read(u"Account0", u"label"), QStringLiteral("Direct"));
    EXPECT_FALSE(doc.hasSection(u"Account3"));
    // Shortcut lines leave in today's form (the old type "1" is "video").
    EXPECT_EQ(doc.read(u"Shortcuts", u"1"), QStringLiteral("Support;200;video;;0;"));
    EXPECT_EQ(doc.read(u"Settings", u"forwardingNumber"), QStringLiteral("555"));
    // Passwords leave enciphered.
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // The text is decoded from UTF-16 after the two-byte mark, since in the raw bytes a zero byte
    // follows each ASCII letter and the search would find nothing. Both passwords contain s3cret,
    // so one search covers both accounts.
    EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))) << text.toStdString();
    // Makes sure the search above did not succeed merely because the password had been left out.
    EXPECT_FALSE(doc.read(u"Account1", u"password").isEmpty());
}

TEST_F(ConfigExchangeTest, AnExportImportedIntoAnEmptyInstallationBringsEveryKey) {
    ASSERT_TRUE(exportConfiguration(source.store, exported, exchangeEntries(source.store, {}, true),
                                    true, true));
    Installation target;
    // Given a path, exchangeEntries lists the accounts in that file: here the local one, alice and
    // bob.
    const QStringList offered = exchangeEntries(target.store, exported, true);
    ASSERT_EQ(offered.size(), 3);
    const ImportResult result = importConfiguration(target.store, exported, offered, true, true);
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.restart) << "imported settings take a new start";
    EXPECT_EQ(target.store.accountId, 1) << "the first imported account becomes active";

    // Every exported key arrives with its value; passwords stay enciphered
    // and decipher to the same password.
    const ProfileFile from = ProfileFile::load(exported);
    const ProfileFile to = ProfileFile::load(target.iniPath());
    for (const QString& section : from.sections()) {
        // Global, where the export keeps its version, is not compared.
        if (section == u"Global")
            continue;
        for (const QString& key : from.keys(section)) {
            // Passwords are compared in clear further down, not by their stored text. The active
            // account is meant to differ: 2 in the export, 1 in the target.
            if (key == u"password" || (section == u"Settings" && key == u"accountId"))
                continue;
            // The walk goes over the export's keys only, so further keys in the target do not fail
            // the test.
            EXPECT_EQ(to.rawValue(section, key), from.rawValue(section, key))
                << section.toStdString() << "/" << key.toStdString();
        }
    }
    // Selected in their listed order, accounts 1 and 2 keep their numbers, so the same number can
    // be loaded from both stores. Comparing whole records includes the deciphered passwords.
    for (int n : {1, 2}) {
        AccountRecord imported;
        ASSERT_TRUE(target.store.loadAccount(n, imported));
        AccountRecord original;
        ASSERT_TRUE(source.store.loadAccount(n, original));
        EXPECT_EQ(imported, original) << n;
        EXPECT_FALSE(to.read(QStringLiteral("Account%1").arg(n), u"password").contains(u"s3cret"));
    }
}

// Carol already holds number 1 in the target, so Office moves from 1 to 2 and bob from 2 to 3. The
// local account is not appended but goes to number 0.
TEST_F(ConfigExchangeTest, ImportedAccountsFollowTheOwnOnesAndTheLocalOneIsReplaced) {
    ASSERT_TRUE(exportConfiguration(source.store, exported, exchangeEntries(source.store, {}, true),
                                    false, false));
    Installation target;
    ASSERT_TRUE(target.store.saveAccount(1, account("carol", "pw")));
    const ImportResult result = importConfiguration(
        target.store, exported, exchangeEntries(target.store, exported, true), false, false);
    // With both closing flags false no restart is asked for, unlike the import above that passes
    // true for both.
    EXPECT_FALSE(result.restart);
    EXPECT_FALSE(result.makeFirstActive) << "it had an account of its own";
    EXPECT_TRUE(result.localImported);
    // The last argument is false, which keeps the local account out of this list; it is loaded by
    // its number 0 below.
    const QStringList own = exchangeEntries(target.store, {}, false);
    EXPECT_EQ(own, (QStringList{QStringLiteral("1: carol@example.org"), QStringLiteral("2: Office"),
                                QStringLiteral("3: bob@example.org")}));
    AccountRecord local;
    ASSERT_TRUE(target.store.loadAccount(0, local));
    EXPECT_EQ(local.label, QStringLiteral("Direct"));
}

// Installations with pass phrases of their own: the export's passwords are
// read back by the other one, and are never in clear in the file.
TEST(ConfigExchangePassPhrases, PasswordsCrossInstallationsWithTheirOwnPhrases) {
    Installation source;
    // The phrase is set before the account is saved, because saving enciphers the password with
    // it.
    source.store.passPhrase = QStringLiteral("source's own phrase");
    ASSERT_TRUE(source.store.saveAccount(1, account("alice", "s3cret-a", "Office")));
    QTemporaryDir outside;
    const QString exported = outside.filePath(QStringLiteral("exported.ini"));
    ASSERT_TRUE(exportConfiguration(source.store, exported,
                                    exchangeEntries(source.store, {}, false), false, false));
    // The pointer into the temporary array stays valid until the end of the full expression, by
    // which time fromUtf16 has made its copy.
    EXPECT_FALSE(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(readFile(exported).constData()),
                           readFile(exported).size() / 2)
            .contains(QStringLiteral("s3cret")));

    Installation target;
    // A phrase different from the source's: reading the right password below shows that the import
    // does not depend on both sides sharing one.
    target.store.passPhrase = QStringLiteral("target's own phrase");
    const QStringList offered = exchangeEntries(target.store, exported, false);
    ASSERT_EQ(offered.size(), 1);
    importConfiguration(target.store, exported, offered, false, false);
    AccountRecord imported;
    ASSERT_TRUE(target.store.loadAccount(1, imported));
    EXPECT_EQ(imported.password, QStringLiteral("s3cret-a"));

    // An export of an earlier version, enciphered with the exporter's own
    // phrase and naming none, still comes back into that installation.
    const QString older = outside.filePath(QStringLiteral("older.ini"));
    // The extra path makes saveAccount write to that file, under the source's own phrase, and
    // peekAccount reads it from there.
    ASSERT_TRUE(source.store.saveAccount(1, account("alice", "s3cret-a", "Office"), older));
    AccountRecord peeked;
    ASSERT_TRUE(source.store.peekAccount(1, peeked, older));
    EXPECT_EQ(peeked.password, QStringLiteral("s3cret-a"));
}

// Passwords as long as the account dialog takes come back whole from the
// settings file (at the next start) and through an export and import.
TEST(LongPasswords, RoundTripThroughTheFileAndTheExport) {
    // 255 is the first length that the stored form can no longer hold in a single length byte; the
    // last value is the longest password allowed.
    for (const int length : {255, 256, 300, 700, kMaxPasswordLength}) {
        QString password;
        // Every seventh character, from the first on, is outside ASCII, so a count of UTF-8 bytes
        // would exceed the count of characters: 256 characters contain 37 of them and would take
        // 293 bytes.
        for (int i = 0; i < length; ++i)
            password += QChar(i % 7 == 0 ? u'ã' : char16_t(u'a' + i % 26));
        Installation source;
        AccountRecord record = account("alice", "", "Office");
        record.password = password;
        ASSERT_TRUE(source.store.saveAccount(1, record));

        // A second store loaded from the same environment stands for the next program start, so
        // the password has to come from disk and not from the first store's memory.
        SettingsStore nextStart;
        ASSERT_TRUE(nextStart.load(source.environment()));
        AccountRecord reread;
        ASSERT_TRUE(nextStart.loadAccount(1, reread));
        EXPECT_EQ(reread.password, password) << length << " characters, next start";
        // Reads again through the same store, to show that the first read left the stored value
        // readable.
        ASSERT_TRUE(nextStart.loadAccount(1, reread)) << "and the start after";
        EXPECT_EQ(reread.password, password) << length << " characters, second start";

        QTemporaryDir outside;
        const QString exported = outside.filePath(QStringLiteral("exported.ini"));
        ASSERT_TRUE(exportConfiguration(source.store, exported,
                                        exchangeEntries(source.store, {}, false), false, false));
        Installation target;
        importConfiguration(target.store, exported, exchangeEntries(target.store, exported, false),
                            false, false);
        AccountRecord imported;
        ASSERT_TRUE(target.store.loadAccount(1, imported));
        EXPECT_EQ(imported.password, password) << length << " characters, imported";
    }
}
