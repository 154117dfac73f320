// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/SettingsStore.h"
#include "app/Crypto.h"
#include "app/ProfileFile.h"
#include "app/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FileConditions.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

// The file format as the store reads and writes it, made here without `ProfileFile` so that the
// byte comparisons below do not depend on the code under test.
QByteArray utf16le(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// Gives an empty array when the file cannot be opened, so a missing file does not stop a test here
// but fails in the comparison that follows.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file but does not create folders, so the folder must exist before the call.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A portable copy in a temporary folder, with its own user folders.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The order of these three members matters: `exeDir` is built from `root` and `iniPath` from
    // `exeDir`, and members are initialised in the order of their declaration.
    QTemporaryDir root;
    QString exeDir = root.filePath(QStringLiteral("app"));
    QString iniPath = exeDir + QStringLiteral("/tallux.ini");

    void SetUp() override { QDir().mkpath(exeDir); }

    // The fourth path decides the kind of copy: when it equals the program's folder the store
    // takes itself for installed, otherwise for portable. The two user folders end in a slash
    // because file names are appended to them directly.
    StoreEnvironment environment(bool installed = false) const {
        return {exeDir + QStringLiteral("/tallux"), root.filePath(QStringLiteral("config/TALLUX/")),
                root.filePath(QStringLiteral("data/TALLUX/")),
                installed ? exeDir : root.filePath(QStringLiteral("elsewhere")),
                root.filePath(QStringLiteral("Desktop"))};
    }

    void writeIni(const QString& text) { writeFile(iniPath, utf16le(text)); }

    // Each call uses a new store, as a new start of the program would, so what it returns comes
    // from the file and not from an earlier object. The store is returned after a failed load too,
    // so that the caller can look at its error.
    SettingsStore load(bool expectOk = true) {
        SettingsStore store;
        EXPECT_EQ(store.load(environment()), expectOk) << store.lastError().toStdString();
        return store;
    }

    // Reads the file past the store. The marker `<missing>` tells an absent key from one with an
    // empty value, and the limit of 2000 characters leaves room for long values such as enciphered
    // passwords.
    QString stored(const QString& section, const QString& key) {
        return ProfileFile::load(iniPath).read(section, key, QStringLiteral("<missing>"), 2000);
    }
};

} // namespace

TEST_F(SettingsStoreTest, NoFileCreatesOneAndEveryKeyTakesItsDefault) {
    SettingsStore store = load();
    EXPECT_TRUE(store.firstRun);
    EXPECT_TRUE(store.portable);
    EXPECT_EQ(store.iniFilePath, iniPath);
    EXPECT_EQ(store.dataDir, exeDir + u'/');
    EXPECT_EQ(store.logFilePath, exeDir + QStringLiteral("/tallux_log.txt"));
    // The prefix includes the byte-order mark, so this checks the encoding as well as that
    // `[Global]` comes first.
    EXPECT_TRUE(readFile(iniPath).startsWith(utf16le(QStringLiteral("[Global]"))));
    EXPECT_EQ(stored(QStringLiteral("Global"), QStringLiteral("version")),
              QStringLiteral("3.22.5"));
    // The first load writes the version but leaves the choice of account out of the file.
    EXPECT_EQ(stored(QStringLiteral("Settings"), QStringLiteral("accountId")),
              QStringLiteral("<missing>"));

    const SettingsStore defaults; // field initialisers mirror the table
    for (const SettingsKey& key : SettingsTable::keys()) {
        // These two depend on more than the table: the account number on which accounts exist, the
        // recording folder on the kind of copy. They are checked by value after the loop.
        if (key.rule == KeyRule::AccountId || QStringView(key.name) == u"recordingPath")
            continue;
        // `field` is a variant of pointers to members. `visit` calls the lambda with the pointer
        // type the key holds, so one loop serves text, switches and numbers, and a new key in the
        // table is covered without a change here.
        std::visit(
            [&](auto member) {
                EXPECT_EQ(store.*member, defaults.*member)
                    << QString::fromUtf16(key.name).toStdString();
            },
            key.field);
    }
    // A portable copy keeps a relative folder name; the test of the installed copy expects a full
    // path below the desktop.
    EXPECT_EQ(store.recordingPath, QStringLiteral("Recordings"));
    EXPECT_EQ(store.audioCodecs, QStringLiteral("PCMA/8000/1 PCMU/8000/1"));
    EXPECT_EQ(store.accountId, 0);
    EXPECT_EQ(store.localAccount.label, QStringLiteral("Local (call by IP address)"));

    // The first load left a file behind, and finding it ends the first run.
    SettingsStore second = load();
    EXPECT_FALSE(second.firstRun);
}

TEST_F(SettingsStoreTest, EveryKeyRoundTripsThroughTheFile) {
    SettingsStore store = load();
    // The counter makes text and most numbers differ from key to key: the third key gets `value 3`
    // or 1003. Two keys that shared a line in the file by mistake would then show up.
    int n = 0;
    for (const SettingsKey& key : SettingsTable::keys()) {
        ++n;
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(store.*member)>;
                // Text gets spaces at both ends to bring out the quoting rule. Switches are turned
                // over from the value they had after the load, so one that is not written comes
                // back with its default and fails.
                if constexpr (std::is_same_v<T, QString>)
                    store.*member = QStringLiteral("  value %1 with spaces  ").arg(n);
                else if constexpr (std::is_same_v<T, bool>)
                    store.*member = !(store.*member);
                else
                    store.*member = key.rule == KeyRule::DtmfMethod ? 3 : 1000 + n;
            },
            key.field);
    }
    // The loop has also put a number into the account choice, and no such account exists. `load`
    // would replace it and the comparison below would fail, so it is set back.
    store.accountId = 0;
    store.enableLocalAccount = true; // account 0 stays selected
    store.checkUpdatesTime = 1700000000;
    ASSERT_TRUE(store.save());

    SettingsStore back = load();
    for (const SettingsKey& key : SettingsTable::keys()) {
        const QString name = QString::fromUtf16(key.name);
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(store.*member)>;
                // Text under the `QuotedString` rule must return with its outer spaces; for other
                // keys `  value 5 with spaces  ` returns as `value 5 with spaces`.
                if constexpr (std::is_same_v<T, QString>) {
                    // Unquoted strings lose surrounding spaces, as profile files do.
                    const QString expected = key.rule == KeyRule::QuotedString
                                                 ? store.*member
                                                 : (store.*member).trimmed();
                    EXPECT_EQ(back.*member, expected) << name.toStdString();
                } else {
                    EXPECT_EQ(back.*member, store.*member) << name.toStdString();
                }
            },
            key.field);
    }
    EXPECT_EQ(back.checkUpdatesTime, 1700000000);
}

TEST_F(SettingsStoreTest, ValueRulesOfTheKeys) {
    // Switches do not share one rule. `rport` is off only for `0` among these values, `dnsSrv` is
    // on only for `1`, and `EC` goes by the number, so `2` is on while `abc` and an empty value
    // are off. Numbers are read up to the first character that does not fit: `55x` is 55 and `abc`
    // is 0. An empty `volumeRing` takes the default of 100, while an empty `EC` does not take its
    // default.
    struct Case {
        const char* key;
        const char* value; // nullptr: key absent
        std::variant<bool, int> expected;
    } cases[] = {
        {"rport", "no", true},          {"rport", "0", false},    {"rport", nullptr, true},
        {"dnsSrv", "2", false},         {"dnsSrv", "1", true},    {"enableSTUN", "01", false},
        {"EC", nullptr, true},          {"EC", "", false},        {"EC", "2", true},
        {"EC", "abc", false},           {"noResize", "2", false}, {"noResize", "1", true},
        {"volumeRing", "", 100},        {"volumeRing", "abc", 0}, {"volumeRing", "55x", 55},
        {"volumeRing", " 7", 7},        {"sourcePort", "-5", -5}, {"DTMFMethod", "3", 3},
        {"volumeOutput", nullptr, 100},
    };
    for (const Case& c : cases) {
        QString text = QStringLiteral("[Settings]\r\n");
        if (c.value)
            text += QString::fromLatin1(c.key) + u'=' + QString::fromLatin1(c.value) +
                    QStringLiteral("\r\n");
        // The file holds just the one key, so no value from the row before can have a part in the
        // result.
        writeIni(text);
        SettingsStore store = load();
        // The table gives the member that belongs to the name. The comparison respects case, so a
        // new row must spell its key as the table does in order to be checked.
        for (const SettingsKey& key : SettingsTable::keys()) {
            if (QString::fromUtf16(key.name) != QString::fromLatin1(c.key))
                continue;
            std::visit(
                [&](auto member) {
                    using T = std::remove_reference_t<decltype(store.*member)>;
                    // The lambda is compiled for each member type, text included, and `std::get`
                    // for a type the variant lacks would not compile. For the other two, `get`
                    // throws if a row's expected value has a different type than the field, so
                    // write `true` for a switch and not `1`.
                    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int>) {
                        EXPECT_EQ(store.*member, std::get<T>(c.expected))
                            << c.key << "=" << (c.value ? c.value : "<absent>");
                    }
                },
                key.field);
        }
    }
}

TEST_F(SettingsStoreTest, EightBitFileIsConvertedOnce) {
    // There is no byte-order mark, and E9 is a single byte for é, as in Latin-1. Read as UTF-8 it
    // would be invalid, so the name is right only if the file is taken as 8-bit text.
    writeFile(iniPath, QByteArray("[Settings]\r\nringingSound=caf\xe9.wav\r\n"));
    SettingsStore first = load();
    EXPECT_EQ(first.ringingSound, QStringLiteral("café.wav"));
    const QByteArray converted = readFile(iniPath);
    EXPECT_TRUE(converted.startsWith(utf16le(QStringLiteral("[Settings]"))));
    SettingsStore second = load();
    EXPECT_EQ(second.ringingSound, QStringLiteral("café.wav"));
    // The second load must recognise the converted file by its mark and leave each byte alone;
    // converting it again would spoil the text.
    EXPECT_EQ(readFile(iniPath), converted);
}

TEST_F(SettingsStoreTest, AccountValuesAreNormalised) {
    // A pointer to the member stands beside each key, so one loop can check different fields. The
    // old numeric forms of `hideCID` become words, `1` giving `hard` and `0` an empty value. An
    // absent `transport` gives `udp`, but an empty one stays empty.
    struct Case {
        const char* key;
        const char* value;
        QString AccountRecord::*field;
        const char* expected;
    } texts[] = {
        {"hideCID", "1", &AccountRecord::hideCID, "hard"},
        {"hideCID", "0", &AccountRecord::hideCID, ""},
        {"hideCID", "soft", &AccountRecord::hideCID, "soft"},
        {"transport", nullptr, &AccountRecord::transport, "udp"},
        {"transport", "", &AccountRecord::transport, ""},
    };
    // Values that are positive but too small are raised to the minimum, while zero, negative and
    // absent ones take the default. For `registerRefresh` 5 becomes 10 and 0 becomes 300; for
    // `keepAlive` 1 becomes 2 and 0 becomes 15.
    struct IntCase {
        const char* key;
        const char* value;
        int AccountRecord::*field;
        int expected;
    } ints[] = {
        {"registerRefresh", "5", &AccountRecord::registerRefresh, 10},
        {"registerRefresh", "1", &AccountRecord::registerRefresh, 10},
        {"registerRefresh", "11", &AccountRecord::registerRefresh, 11},
        {"registerRefresh", "0", &AccountRecord::registerRefresh, 300},
        {"registerRefresh", "-4", &AccountRecord::registerRefresh, 300},
        {"registerRefresh", nullptr, &AccountRecord::registerRefresh, 300},
        {"keepAlive", "1", &AccountRecord::keepAlive, 2},
        {"keepAlive", "0", &AccountRecord::keepAlive, 15},
        {"keepAlive", "7", &AccountRecord::keepAlive, 7},
    };
    // The account needs a domain, since one without it counts as absent and would not be loaded.
    // The key is appended at the end so that it falls into `[Account1]`. The record is returned by
    // value, as the store it comes from is gone after the call.
    auto loadWith = [&](const char* key, const char* value) {
        QString text =
            QStringLiteral("[Settings]\r\naccountId=1\r\n[Account1]\r\ndomain=example.org\r\n");
        if (value)
            text += QString::fromLatin1(key) + u'=' + QString::fromLatin1(value) +
                    QStringLiteral("\r\n");
        writeIni(text);
        return load().account;
    };
    for (const Case& c : texts)
        EXPECT_EQ(loadWith(c.key, c.value).*c.field, QString::fromLatin1(c.expected))
            << c.key << "=" << (c.value ? c.value : "<absent>");
    for (const IntCase& c : ints)
        EXPECT_EQ(loadWith(c.key, c.value).*c.field, c.expected)
            << c.key << "=" << (c.value ? c.value : "<absent>");
}

TEST_F(SettingsStoreTest, ActiveAccountSelection) {
    // The number in the file is only a wish. 0 turns to account 1 when the local account is off
    // and account 1 exists, and a number without a usable account falls back to 0. A negative
    // number also ends at 0, but there account 1 is not taken, though it exists.
    struct Case {
        const char* name;
        QString settings;
        int accountId;
        const char* domain;
    } cases[] = {
        {"0 without the local account selects 1",
         QStringLiteral("[Settings]\r\naccountId=0\r\n[Account1]\r\ndomain=one.example\r\n"), 1,
         "one.example"},
        {"0 with the local account enabled",
         QStringLiteral(
             "[Settings]\r\naccountId=0\r\nenableLocalAccount=1\r\n[Account0]\r\ndomain=\r\n"),
         0, ""},
        {"account without a domain counts as absent",
         QStringLiteral("[Settings]\r\naccountId=2\r\n[Account2]\r\nserver=s\r\n"), 0, ""},
        {"missing account", QStringLiteral("[Settings]\r\naccountId=9\r\n"), 0, ""},
        {"negative loads nothing",
         QStringLiteral("[Settings]\r\naccountId=-1\r\n[Account1]\r\ndomain=one.example\r\n"), 0,
         ""},
    };
    for (const Case& c : cases) {
        // Written anew for each row, because a load may itself change the file.
        writeIni(c.settings);
        SettingsStore store = load();
        EXPECT_EQ(store.accountId, c.accountId) << c.name;
        EXPECT_EQ(store.account.domain, QString::fromLatin1(c.domain)) << c.name;
    }
}

TEST_F(SettingsStoreTest, LegacyAccountKeysMoveToAccount1) {
    // An old file has no `accountId` and keeps its single account among the settings. `singleMode`
    // is no account key and must stay where it is, which shows that the move picks its keys.
    writeIni(QStringLiteral("[Settings]\r\nserver=sip.example.org\r\ndomain=example.org\r\n"
                            "username=alice\r\npassword=plain secret\r\nSTUN=stun.example.org\r\n"
                            "displayName=Alice\r\nsingleMode=1\r\n"));
    SettingsStore store = load();
    EXPECT_EQ(store.accountId, 1);
    EXPECT_EQ(store.account.server, QStringLiteral("sip.example.org"));
    EXPECT_EQ(store.account.password, QStringLiteral("plain secret"));
    EXPECT_TRUE(store.singleMode);
    const QString S = QStringLiteral("Settings");
    const QString A = QStringLiteral("Account1");
    EXPECT_EQ(stored(S, QStringLiteral("accountId")), QStringLiteral("1"));
    // The old keys must go: left in place, the plain password would remain in the file, and the
    // same account would stand there twice.
    for (const char* gone : {"server", "domain", "username", "password", "STUN", "displayName"})
        EXPECT_EQ(stored(S, QString::fromLatin1(gone)), QStringLiteral("<missing>")) << gone;
    EXPECT_EQ(stored(A, QStringLiteral("domain")), QStringLiteral("example.org"));
    EXPECT_EQ(stored(A, QStringLiteral("username")), QStringLiteral("alice"));
    QString password = stored(A, QStringLiteral("password"));
    // The move enciphers the password for the file, while the record in memory keeps the plain
    // text.
    EXPECT_NE(password, QStringLiteral("plain secret"));
    // `decipherPassword` changes its argument in place and reports success, so `password` cannot
    // be const, and its content is of use only after a true result.
    ASSERT_TRUE(decipherPassword(password));
    EXPECT_EQ(password, QStringLiteral("plain secret"));

    // This load finds the file in its new form and reads `[Account1]`. Comparing whole records
    // shows that nothing was lost between memory and file.
    SettingsStore again = load();
    EXPECT_EQ(again.account, store.account);
}

TEST_F(SettingsStoreTest, PlainPasswordIsEncipheredInTheFileAtFirstLoad) {
    writeIni(QStringLiteral("[Settings]\r\naccountId=1\r\n[Account1]\r\ndomain=d\r\nusername=u\r\n"
                            "password=hunter2\r\n"));
    SettingsStore store = load();
    EXPECT_EQ(store.account.password, QStringLiteral("hunter2"));
    EXPECT_TRUE(store.account.hasCredentials);
    const QString inFile = stored(QStringLiteral("Account1"), QStringLiteral("password"));
    // Comparing enciphered forms works only because the same text gives the same result each time.
    // If `encipherPassword` ever adds something random, decipher the stored value and compare that
    // instead.
    EXPECT_EQ(inFile, encipherPassword(QStringLiteral("hunter2")));
    EXPECT_FALSE(QString::fromUtf8(readFile(iniPath)).contains(u"hunter2"));
}

TEST_F(SettingsStoreTest, AccountRoundTripAndCredentialRule) {
    SettingsStore store = load();
    AccountRecord a;
    a.label = QStringLiteral("Office");
    a.server = QStringLiteral("sip.example.org:5070");
    a.proxy = QStringLiteral("p1.example.org p2.example.org");
    a.username = QStringLiteral("bob");
    a.domain = QStringLiteral("example.org");
    a.authID = QStringLiteral("bob-login");
    a.password = QStringLiteral("pa ss");
    // Without this flag the user name and password are not written, as the second half of the test
    // shows, and the comparison of the records would fail.
    a.hasCredentials = true;
    a.displayName = QStringLiteral("Bob B.");
    a.dialingPrefix = QStringLiteral("0");
    a.dialPlan = QStringLiteral("<0:+49>xxxxxxx.");
    a.hideCID = QStringLiteral("soft");
    a.SRTP = QStringLiteral("optional");
    a.transport = QStringLiteral("tls");
    a.publicAddr = QStringLiteral("203.0.113.5");
    a.registerRefresh = 600;
    a.keepAlive = 30;
    a.publish = a.ICE = a.allowRewrite = a.disableSessionTimer = true;
    a.tlsCertificate = QStringLiteral("3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:"
                                      "3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:7F");
    a.voicemailNumber = QStringLiteral("*97");
    a.subscribeMWI = true;
    // Accounts 1 and 2 do not exist. Numbers may have gaps, and saving one account does not need
    // those before it.
    ASSERT_TRUE(store.saveAccount(3, a));
    AccountRecord back;
    ASSERT_TRUE(store.loadAccount(3, back));
    EXPECT_EQ(back, a);
    // Fixes the names and their order in the file. A field added to the record and written by
    // `saveAccount` needs its place in this list, and a value above, or the round trip would not
    // show its loss.
    EXPECT_EQ(ProfileFile::load(iniPath).keys(u"Account3"),
              QStringList({QStringLiteral("label"),           QStringLiteral("server"),
                           QStringLiteral("proxy"),           QStringLiteral("domain"),
                           QStringLiteral("username"),        QStringLiteral("password"),
                           QStringLiteral("authID"),          QStringLiteral("displayName"),
                           QStringLiteral("dialingPrefix"),   QStringLiteral("dialPlan"),
                           QStringLiteral("hideCID"),         QStringLiteral("transport"),
                           QStringLiteral("publicAddr"),      QStringLiteral("SRTP"),
                           QStringLiteral("registerRefresh"), QStringLiteral("keepAlive"),
                           QStringLiteral("publish"),         QStringLiteral("ICE"),
                           QStringLiteral("allowRewrite"),    QStringLiteral("disableSessionTimer"),
                           QStringLiteral("tlsCertificate"),  QStringLiteral("voicemailNumber"),
                           QStringLiteral("subscribeMWI")}));

    // The record still holds `bob` and his password, but with the flag off both are written as
    // empty. The keys stay in the section: `stored` gives an empty string here and not
    // `<missing>`.
    a.hasCredentials = false;
    ASSERT_TRUE(store.saveAccount(3, a));
    EXPECT_EQ(stored(QStringLiteral("Account3"), QStringLiteral("username")), QString());
    EXPECT_EQ(stored(QStringLiteral("Account3"), QStringLiteral("password")), QString());

    // The lowest free number is used: with only account 3 it is 1, once 1 is saved it is 2, and
    // after 1 is deleted it is 1 again.
    EXPECT_EQ(store.newAccountNumber(), 1);
    ASSERT_TRUE(store.saveAccount(1, a));
    EXPECT_EQ(store.newAccountNumber(), 2);
    ASSERT_TRUE(store.deleteAccount(1));
    EXPECT_FALSE(ProfileFile::load(iniPath).hasSection(u"Account1"));
    EXPECT_EQ(store.newAccountNumber(), 1);
}

// A pin is kept in one form; a value that is no SHA-256 fingerprint trusts
// nothing.
TEST_F(SettingsStoreTest, TheTlsCertificatePinIsReadInItsOneFormOrNotAtAll) {
    // A SHA-256 fingerprint has 32 bytes, here as pairs of capital hex digits with colons between
    // them, 95 characters in all. Taking off the last 3 characters removes exactly one byte and
    // its colon.
    const QString pin = QStringLiteral("3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:"
                                       "3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:3A:7F");
    // Small letters and outer spaces are put right, as they leave the fingerprint the same.
    // Anything else is dropped as a whole and not repaired, since a guessed pin would stand for
    // another certificate.
    const struct {
        QString stored;
        QString read;
    } cases[] = {
        {pin, pin},
        {pin.toLower(), pin},
        {QStringLiteral("  ") + pin + QStringLiteral(" "), pin},
        {pin.left(pin.size() - 3), {}},         // 31 bytes
        {pin + QStringLiteral(":00"), {}},      // 33 bytes
        {QString(pin).remove(u':'), {}},        // no colons
        {QString(pin).replace(0, 1, u'G'), {}}, // not hex
        {QStringLiteral("yes"), {}},
    };
    for (const auto& c : cases) {
        writeIni(QStringLiteral("[Settings]\r\naccountId=1\r\n[Account1]\r\ndomain=d\r\n"
                                "tlsCertificate=") +
                 c.stored + QStringLiteral("\r\n"));
        EXPECT_EQ(load().account.tlsCertificate, c.read) << c.stored.toStdString();
    }
}

TEST_F(SettingsStoreTest, PassPhraseSettingProtectsPasswords) {
    // Must be the same text as in the file below, where it is written out a second time.
    const QString phrase = QStringLiteral("site-phrase");
    // The password is enciphered with the phrase from `[Global]`, so `load` has to know the phrase
    // before it deciphers the account.
    writeIni(QStringLiteral("[Global]\r\npassPhrase=site-phrase\r\n[Settings]\r\naccountId=1\r\n"
                            "[Account1]\r\ndomain=d\r\nusername=u\r\npassword=") +
             encipherPassword(QStringLiteral("s3cret"), phrase) + QStringLiteral("\r\n"));
    SettingsStore store = load();
    EXPECT_EQ(store.account.password, QStringLiteral("s3cret"));
}

TEST_F(SettingsStoreTest, UnwritableSettingsFileIsReported) {
    // A folder cannot be opened for writing whatever rights the user has, so unlike a test based
    // on file modes this one also works for root.
    QDir().mkpath(iniPath); // a folder where the file should be
    SettingsStore store = load(false);
    EXPECT_EQ(store.lastError(), QStringLiteral("Failed to open file for writing ") + iniPath);
}

// Accounts and shortcuts must never give way to defaults because the file
// could not be read for a moment: no write replaces it, and the user is told
// once. A start with such a file stops with a message.
TEST_F(SettingsStoreTest, ASettingsFileThatCannotBeReadIsNeverReplaced) {
    writeIni(QStringLiteral("[Settings]\r\naccountId=1\r\n[Account1]\r\ndomain=d\r\n"
                            "username=u\r\n[Shortcuts]\r\n0=keep\r\n"));
    SettingsStore store = load();
    // Taken after the load, because a load may rewrite the file, and before the mode changes,
    // because afterwards it can no longer be read.
    const QByteArray before = readFile(iniPath);
    // Writing stays allowed and only reading is refused, so the system would not stop an
    // overwrite. The store itself has to decline.
    setFileMode(iniPath, 0200);

    // The lambdas capture nothing and so convert to plain function pointers. The store is passed
    // in, and all four writes act on the same object, which the count of notices depends on.
    struct Write {
        const char* name;
        bool (*run)(SettingsStore&);
    } writes[] = {
        {"save",
         [](SettingsStore& s) {
             return s.save();
         }},
        {"save an account",
         [](SettingsStore& s) {
             return s.saveAccount(2, s.account);
         }},
        {"delete an account",
         [](SettingsStore& s) {
             return s.deleteAccount(1);
         }},
        {"save again",
         [](SettingsStore& s) {
             return s.save();
         }},
    };
    {
        // The braces end this object's life before the mode is put back and the file is compared.
        WithoutFileRights noRights;
        if (!WithoutFileRights::cannotRead(iniPath))
            GTEST_SKIP() << "file permissions do not apply here";
        QStringList notices;
        for (const Write& write : writes) {
            EXPECT_FALSE(write.run(store)) << write.name;
            // Taking the notice after each write shows when it comes up again: four writes fail,
            // but only one message may reach the user.
            if (const QString notice = store.takeNotice(); !notice.isEmpty())
                notices << notice;
        }
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].contains(iniPath)) << notices[0].toStdString();

        // A new start has no earlier content in memory to fall back on, so `load` must fail and
        // name the file instead of going on with defaults.
        SettingsStore restarted;
        EXPECT_FALSE(restarted.load(environment()));
        EXPECT_TRUE(restarted.lastError().contains(iniPath));
    }
    setFileMode(iniPath, 0600);
    // The mode had to be restored first, since `readFile` would give an empty array for a file it
    // cannot open. Equal bytes show that none of the refused writes left a trace.
    EXPECT_EQ(readFile(iniPath), before);
    // Readable again: the writes go through.
    EXPECT_TRUE(store.save());
    // The shortcut was in the file before the trouble and must outlast a save that now succeeds.
    EXPECT_EQ(stored(QStringLiteral("Shortcuts"), QStringLiteral("0")), QStringLiteral("keep"));
}

// The settings file holds account passwords, the log calls and numbers.
TEST_F(SettingsStoreTest, FilesAndFoldersAreOpenToTheirOwnerOnly) {
    // With this mask new files would ordinarily get 0644 and new folders 0755, so the tighter
    // modes below are the store's own work.
    FixedUmask mask(022);
    // The first start of an installed copy adds the autostart entry: not to
    // the real user's folders.
    const QByteArray oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("xdg"))));
    // Set to a known mode so that the portable row can tell whether the store has changed it.
    setFileMode(exeDir, 0755);
    struct Case {
        const char* name;
        bool installed;
        bool olderVersion; // folders 0755 and files 0644 left by an older version
    } cases[] = {
        {"new installed copy", true, false},
        {"installed copy of an older version", true, true},
        {"portable copy", false, false},
    };
    for (const Case& c : cases) {
        const StoreEnvironment env = environment(c.installed);
        // An installed copy has its settings and its log in two different user folders; a portable
        // copy has both beside the program.
        const QString dataDir = c.installed ? env.roamingDataDir : exeDir + u'/';
        const QString ini = dataDir + QStringLiteral("tallux.ini");
        const QString logFile =
            (c.installed ? env.localAppDataDir : exeDir + u'/') + QStringLiteral("tallux_log.txt");
        if (c.olderVersion) {
            QDir().mkpath(env.roamingDataDir);
            QDir().mkpath(env.localAppDataDir);
            // `mkpath` leaves folders that exist as they are, and the row before has already made
            // these two private, so their modes must be opened again by hand.
            setFileMode(env.roamingDataDir, 0755);
            setFileMode(env.localAppDataDir, 0755);
            writeFile(ini, utf16le(QStringLiteral("[Settings]\r\nenableLog=1\r\n")));
            writeFile(logFile, "old log\n");
            setFileMode(ini, 0644);
            setFileMode(logFile, 0644);
        }
        // For the row with older files, the modes have to be tightened on what is already there;
        // for the others, the files are made by `load` and `save`.
        SettingsStore store;
        ASSERT_TRUE(store.load(env)) << c.name;
        store.enableLog = true; // switched on in the settings dialog
        ASSERT_TRUE(store.save()) << c.name;

        EXPECT_EQ(fileMode(ini), 0600) << c.name;
        EXPECT_EQ(fileMode(logFile), 0600) << c.name;
        if (c.installed) {
            EXPECT_EQ(fileMode(env.roamingDataDir), 0700) << c.name;
            EXPECT_EQ(fileMode(env.localAppDataDir), 0700) << c.name;
        } else {
            EXPECT_EQ(fileMode(exeDir), 0755) << c.name << ": the program's folder is not ours";
        }
        // The rows share the same folders. A settings file left behind would turn the next new
        // copy into one that has already run.
        QFile::remove(ini);
        QFile::remove(logFile);
    }
    // `qgetenv` gives a null array for a variable that was not set and an empty one for a variable
    // set to nothing, so `isNull` and not `isEmpty` restores the right state for the tests that
    // follow.
    if (oldConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfigHome);
}

TEST_F(SettingsStoreTest, BadFilesGiveDefaultsAndLoseNothingElse) {
    // As 131 is odd, the pattern goes through all 256 byte values before it repeats: 0, 131, 6 and
    // so on. The 3000 bytes make 1500 whole characters.
    QByteArray junk;
    for (int i = 0; i < 3000; ++i)
        junk.append(char((i * 131) % 256));
    const QByteArray good =
        utf16le(QStringLiteral("[Settings]\r\nsingleMode=1\r\nvolumeRing=40\r\n"));
    // `good` ends in `40` and a line break, 8 bytes. Without the last 5 there remain the `4` and
    // half of the `0`, so the volume reads as 4. Junk gives the defaults, off and 100. In the last
    // row the switch stands after the long line, so it is found only if that line does not end the
    // reading.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool singleMode;
        int volumeRing;
    } cases[] = {
        {"odd length", good + 'x', true, 40},
        {"truncated in a value", good.left(good.size() - 5), true, 4},
        {"junk after the mark", QByteArray("\xFF\xFE", 2) + junk, false, 100},
        {"long line",
         utf16le(QStringLiteral("[Settings]\r\nringingSound=") + QString(100000, u'r') +
                 QStringLiteral("\r\nsingleMode=1\r\n")),
         true, 100},
    };
    for (const Case& c : cases) {
        writeFile(iniPath, c.bytes);
        // Read before the store touches the file, since `load` may already write to it.
        const QString before = ProfileFile::load(iniPath).text();
        SettingsStore store = load();
        EXPECT_EQ(store.singleMode, c.singleMode) << c.name;
        EXPECT_EQ(store.volumeRing, c.volumeRing) << c.name;
        ASSERT_TRUE(store.save()) << c.name;
        // Lines the store does not own are still there after a save.
        const QString after = ProfileFile::load(iniPath).text();
        for (const QString& line : before.split(QStringLiteral("\r\n"))) {
            // Entries and section headings may change in a save, as the store writes its own
            // values. Only lines that are neither can be expected back word for word.
            if (!line.contains(u'=') && !line.startsWith(u'[')) {
                EXPECT_TRUE(after.contains(line)) << c.name;
            }
        }
    }
}

TEST_F(SettingsStoreTest, InstalledCopyKeepsFilesInTheUserFoldersAndMovesOldOnes) {
    const StoreEnvironment env = environment(true);
    // An older copy kept its files in the local folder, which must be made first because
    // `writeFile` creates no folders.
    QDir().mkpath(env.localAppDataDir);
    writeFile(env.localAppDataDir + QStringLiteral("tallux.ini"),
              utf16le(QStringLiteral("[Settings]\r\nsingleMode=1\r\n")));
    writeFile(env.localAppDataDir + QStringLiteral("Contacts.xml"), "<contacts/>");
    SettingsStore store;
    ASSERT_TRUE(store.load(env));
    EXPECT_FALSE(store.portable);
    EXPECT_EQ(store.dataDir, env.roamingDataDir);
    EXPECT_EQ(store.iniFilePath, env.roamingDataDir + QStringLiteral("tallux.ini"));
    EXPECT_EQ(store.logFilePath, env.localAppDataDir + QStringLiteral("tallux_log.txt"));
    // The value stands only in the old file, so the move has to happen before the settings are
    // read. Otherwise the store would start with defaults in the new place.
    EXPECT_TRUE(store.singleMode);
    EXPECT_TRUE(QFile::exists(env.roamingDataDir + QStringLiteral("Contacts.xml")));
    // The file is moved and not copied: one left behind could be taken for the current settings
    // later.
    EXPECT_FALSE(QFile::exists(env.localAppDataDir + QStringLiteral("tallux.ini")));
    EXPECT_EQ(store.recordingPath, env.desktopDir + QStringLiteral("/Recordings"));
}

TEST_F(SettingsStoreTest, PathsOnlyLoadCreatesNoFile) {
    SettingsStore store;
    // The second argument stops `load` once the paths are known. The same call without it creates
    // the settings file, as the first test of the store shows.
    ASSERT_TRUE(store.load(environment(), true));
    EXPECT_EQ(store.iniFilePath, iniPath);
    EXPECT_FALSE(QFile::exists(iniPath));
}
