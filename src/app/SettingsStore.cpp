// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/SettingsStore.h"

#include "app/BoolText.h"
#include "app/Crypto.h"
#include "app/Fingerprint.h"
#include "app/LegacyText.h"
#include "app/ProfileFile.h"
#include "app/SettingsTable.h"
#include "app/Translate.h"
#include "platform/Autostart.h"
#include "platform/DataFolders.h"
#include "platform/FileReplacement.h"
#include "platform/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <utility>

namespace tallux {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kGlobal = QStringLiteral("Global");
constexpr int kLongValue = 1040; // account address and credential keys
// An enciphered password: four hexadecimal digits per character (UTF-16),
// its framing and the cipher's padding. Cut, it would not decipher.
constexpr int kPasswordValue = 4 * kMaxPasswordLength + 256;

QString brand() {
    return QString::fromLatin1(kBrandName);
}

// Maps an account number to its section: 3 gives "Account3", 0 (the local account) gives
// "Account0", and kLegacyAccount gives "Settings".
QString accountSection(int number) {
    return number == kLegacyAccount ? kSettings
                                    : QStringLiteral("Account") + QString::number(number);
}

// The settings file holds account passwords: only its owner may read it.
bool writeSettingsFile(const QString& path, const QByteArray& bytes) {
    return replaceFile(path, bytes, FileReplacement::Access::OwnerOnly);
}

} // namespace

// Reads " -12abc" as -12 and "abc" or an empty text as 0. Numbers beyond the int range are clamped
// to its nearest end instead of wrapping.
int parseProfileInt(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // The limit is checked after each digit, so the value being multiplied is at most
        // 2147483647 and the 64-bit product cannot overflow, however many digits follow.
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

// The values must follow the field order of the struct; they are all strings, so the compiler
// would not notice a swap. The tallux:: prefix is needed where a field has the same name as the
// function, because inside this member the field would be found first.
StoreEnvironment StoreEnvironment::fromSystem() {
    return {executablePath(), roamingAppDataDir(brand()), tallux::localAppDataDir(brand()),
            tallux::installLocation(), tallux::desktopDir()};
}

// Built on the first call, with default field values; the paths stay empty until load has run.
SettingsStore& settingsStore() {
    static SettingsStore store;
    return store;
}

QString SettingsStore::pathOr(const QString& filePath) const {
    return filePath.isEmpty() ? iniFilePath : filePath;
}

// With pathsOnly the settings file is neither created nor read, but decidePaths still runs in
// full, including its folder creation and file moves for an installed copy.
bool SettingsStore::load(const StoreEnvironment& environment, bool pathsOnly) {
    startTime = QDateTime::currentSecsSinceEpoch();
    m_lastError.clear();
    decidePaths(environment);
    if (pathsOnly)
        return true;

    ProfileFile doc;
    if (!prepareFile(doc))
        return false;
    // Only an installed copy registers itself, and only when the settings file was new or empty.
    // The result is ignored, so a failure here does not stop the load.
    if (firstRun && !portable)
        setRunAtStartup(true);
    // The order of these three reads matters: the accounts need passPhrase from the global section
    // to decipher passwords, and enableLocalAccount from the settings to decide whether account 0
    // may be active.
    bool changed = readGlobalSection(doc);
    readSettingsFrom(doc);
    // The call stands left of the || on purpose: the other way round, a change already found in
    // the global section would skip loading the accounts.
    changed = loadAccounts(doc) || changed;

    preparePrivateLog();
    // A failed write here loses nothing: the values read stay in memory and
    // the save at exit reports the problem.
    if (changed)
        doc.save(iniFilePath);
    return true;
}

// Installed copies keep their files in the user's folders (created for the
// owner only), portable ones next to the executable.
void SettingsStore::decidePaths(const StoreEnvironment& environment) {
    exePath = environment.exePath;
    const QFileInfo exe(exePath);
    exeDir = exe.absolutePath();
    QString baseName = exe.fileName();
    // Cuts only the last extension: "phone.exe" gives "phone", "phone.v2.exe" gives "phone.v2". A
    // dot in first position is not taken as an extension, which would leave an empty name.
    if (const qsizetype dot = baseName.lastIndexOf(u'.'); dot > 0)
        baseName.truncate(dot);
    m_desktopDir = environment.desktopDir;
    roamingDataDir = environment.roamingDataDir;
    localAppDataDir = environment.localAppDataDir;
    const QString settingsName = baseName + QStringLiteral(".ini");

    installedByPackage = false;
    // Both sides are cleaned so that a trailing slash or a ".." in either path does not make an
    // installed copy look portable. The unprocessed value is tested for being empty, which means
    // no install location is known.
    const QString location = QDir::cleanPath(environment.installLocation);
    if (!environment.installLocation.isEmpty() && location == QDir::cleanPath(exeDir)) {
        portable = false;
        installedByPackage = installLocationIsPackaged(location);
        makePrivateFolder(roamingDataDir);
        makePrivateFolder(localAppDataDir);
        dataDir = roamingDataDir;
        localDataDir = localAppDataDir;
        // Files that older versions kept with the local data move to the roaming folder.
        for (const QString& name : {settingsName, QStringLiteral("Contacts.xml")}) {
            // A file already in the roaming folder wins and the local one is left where it is. The
            // folders are made above, so the target of the move exists by now.
            if (!QFile::exists(dataDir + name) && QFile::exists(localDataDir + name))
                QFile::rename(localDataDir + name, dataDir + name);
        }
    } else {
        portable = true;
        dataDir = localDataDir = exeDir + u'/';
    }
    // For "phone.exe" the files are "phone.ini" and "phone_log.txt", so a renamed executable gets
    // its own settings. The log goes to the local folder, which for a portable copy is the same
    // one.
    iniFilePath = dataDir + settingsName;
    logFilePath = localDataDir + baseName + QStringLiteral("_log.txt");
}

// [Global]: the version that wrote the file, the update check's time (once
// kept in [Settings]) and the pass phrase. True when the file needs writing.
bool SettingsStore::readGlobalSection(ProfileFile& doc) {
    bool changed = false;
    // A missing version reads as an empty text and so counts as different, which makes a newly
    // created file get its version on the first load.
    if (doc.read(kGlobal, u"version") != QString::fromLatin1(kProgramVersion)) {
        doc.write(kGlobal, u"version", QString::fromLatin1(kProgramVersion));
        doc.removeKey(kSettings, u"version");
        changed = true;
    }
    const QString updatesTime = doc.read(kGlobal, u"checkUpdatesTime");
    if (updatesTime.isEmpty() && doc.rawValue(kSettings, u"checkUpdatesTime")) {
        doc.removeKey(kSettings, u"checkUpdatesTime");
        changed = true;
    }
    checkUpdatesTime = parseProfileInt(updatesTime);
    passPhrase = doc.read(kGlobal, u"passPhrase", defaultPassPhrase());
    return changed;
}

// The active account (or the one older versions kept in [Settings]) and the
// local account. True when the file needs writing.
bool SettingsStore::loadAccounts(ProfileFile& doc) {
    bool changed = false;
    if (doc.rawValue(kSettings, u"accountId")) {
        int n = parseProfileInt(doc.read(kSettings, u"accountId"));
        // Account 0 is the local account. When that is switched off, a stored 0 falls back to
        // account 1.
        if (n == 0 && !enableLocalAccount)
            n = 1;
        if (n >= 0) {
            // The record is filled even when the account does not load, but accountId then becomes
            // 0. A negative stored number skips this, leaving both as they were.
            accountId = loadAccountFrom(doc, n, account, changed) ? n : 0;
        }
    } else {
        // Without an accountId entry the account keys are looked for in [Settings] itself. Writing
        // the entry below makes the next load take the other branch, so this conversion runs once.
        // A new file has no [Settings] section yet and keeps accountId unchanged.
        const bool hadSettings = doc.hasSection(kSettings);
        loadAccountFrom(doc, kLegacyAccount, account, changed);
        if (hadSettings) {
            accountId = 1;
            doc.write(kSettings, u"accountId", QStringLiteral("1"));
            changed = true;
        }
    }
    // The local account is loaded whether or not it is enabled or active. Its result does not
    // matter: without a section the record just holds the defaults.
    loadAccountFrom(doc, 0, localAccount, changed);
    return changed;
}

// Creates, converts or reads the settings file, once: what was read is `doc`.
bool SettingsStore::prepareFile(ProfileFile& doc) {
    const QFileInfo info(iniFilePath);
    const QString failure = QStringLiteral("Failed to open file for writing %1").arg(iniFilePath);
    firstRun = false;
    // A folder or other non-file under this name can be neither read nor replaced as settings, so
    // it is refused before the first-run case is considered.
    if (info.exists() && !info.isFile()) {
        m_lastError = failure;
        return false;
    }
    // An empty file is treated like a missing one: there is nothing in it to lose.
    if (!info.exists() || info.size() == 0) {
        firstRun = true;
        const QString text = QStringLiteral("[Global]");
        if (!writeSettingsFile(iniFilePath, utf16leWithMark(text))) {
            m_lastError = failure;
            return false;
        }
        doc = ProfileFile::parse(text);
        return true;
    }
    QFile file(iniFilePath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Both tests are needed: the first catches a file that did not open, the second a read that
    // broke off and left only part of the bytes.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        // Starting with defaults would write them over everything it holds.
        m_lastError = QStringLiteral("Failed to read file %1").arg(iniFilePath);
        return false;
    }
    file.close();
    // The casts matter where char is signed: a byte 0xFF would then compare as -1 and never equal
    // 0xFF, and every UTF-16 file would be converted as 8-bit text.
    if (bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xFE) {
        doc = ProfileFile::fromBytes(bytes);
        return true;
    }
    // An 8-bit file from an old version: converted once, in place.
    const QString text = decodeLegacy8Bit(bytes);
    if (!writeSettingsFile(iniFilePath, utf16leWithMark(text))) {
        m_lastError = failure;
        return false;
    }
    doc = ProfileFile::parse(text);
    return true;
}

// Gives the document a write must start from. A missing file counts as success with an empty
// document, so the save creates it; only an unreadable one stops the write. The flag is not reset
// by takeNotice, so the user is told once in the life of the store, not once per failed write.
bool SettingsStore::loadForWrite(const QString& path, ProfileFile& doc) {
    ProfileFile::FileState state;
    doc = ProfileFile::load(path, &state);
    if (state != ProfileFile::FileState::Unreadable)
        return true;
    if (!m_unreadableReported) {
        m_unreadableReported = true;
        m_notice = translate(QStringLiteral("The settings file \"%1\" cannot be read. Changes to "
                                            "settings will not be saved."))
                       .arg(path);
    }
    return false;
}

QString SettingsStore::takeNotice() {
    return std::exchange(m_notice, QString());
}

// The stack writes the log file; created here first, it keeps the owner-only mode.
void SettingsStore::preparePrivateLog() const {
    if (enableLog && !logFilePath.isEmpty())
        makePrivateFile(logFilePath);
}

// Fields whose key is absent are set to their table defaults, not left alone, so a missing file
// resets them all except accountId.
void SettingsStore::readSettings(const QString& filePath) {
    readSettingsFrom(ProfileFile::load(pathOr(filePath)));
}

// Walks the key table and assigns through each entry's member pointer; the field's C++ type picks
// the conversion, and for a bool the rule refines it. The portable mode and desktop folder must
// already be decided, since the recording default depends on them.
void SettingsStore::readSettingsFrom(const ProfileFile& doc) {
    const QString recordingDefault =
        portable ? QStringLiteral("Recordings") : m_desktopDir + QStringLiteral("/Recordings");
    for (const SettingsKey& key : SettingsTable::keys()) {
        if (key.rule == KeyRule::AccountId)
            continue;
        const QString name = QString::fromUtf16(key.name);
        // An entry with no default in the table takes the recording folder, the one default that
        // is only known at run time.
        const QString fallback =
            key.defaultValue ? QString::fromUtf16(key.defaultValue) : recordingDefault;
        const QString value = doc.read(kSettings, name, fallback);
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(this->*member)>;
                if constexpr (std::is_same_v<T, QString>) {
                    this->*member = value;
                } else if constexpr (std::is_same_v<T, bool>) {
                    switch (key.rule) {
                    case KeyRule::BoolOnlyOne:
                        this->*member = isTrueText(value);
                        break;
                    case KeyRule::BoolUnlessZero:
                        // Everything but "0" is true here, even an empty value, whereas the
                        // default rule below makes "2" true but "yes" and an empty value false.
                        this->*member = value != u"0";
                        break;
                    default:
                        this->*member = parseProfileInt(value) != 0;
                    }
                } else {
                    // A key that is present but empty takes the default, while text without digits
                    // reads as 0: with a default of "100", an empty value gives 100 and "abc"
                    // gives 0.
                    this->*member =
                        value.isEmpty() ? parseProfileInt(fallback) : parseProfileInt(value);
                }
            },
            key.field);
    }
}

// Writes into a fresh copy of the file's document, so accounts and unknown keys survive. The log
// is prepared only when saving to the store's own file, not when exporting to another path.
bool SettingsStore::save(const QString& filePath) {
    const QString path = pathOr(filePath);
    ProfileFile doc;
    if (!loadForWrite(path, doc))
        return false;
    if (path == iniFilePath)
        preparePrivateLog(); // the log may have been switched on
    for (const SettingsKey& key : SettingsTable::keys()) {
        QString text;
        std::visit(
            [&](auto member) {
                const auto& value = this->*member;
                using T = std::remove_cvref_t<decltype(value)>;
                // Profile reading trims outer spaces and then drops enclosing quotes, so a value
                // with a leading space comes back intact only if it is written quoted.
                if constexpr (std::is_same_v<T, QString>)
                    text = key.rule == KeyRule::QuotedString ? u'"' + value + u'"' : value;
                else if constexpr (std::is_same_v<T, bool>)
                    text = boolText(value);
                else if (key.rule == KeyRule::DtmfMethod)
                    text = QString::number(value >= 1 && value <= 3 ? value : 0);
                else
                    text = QString::number(value);
            },
            key.field);
        doc.write(kSettings, QString::fromUtf16(key.name), text);
    }
    doc.write(kGlobal, u"checkUpdatesTime", QString::number(checkUpdatesTime));
    return doc.save(path);
}

// Reading can write: a plain-text password or legacy keys change the document, which is then
// saved. An unreadable file yields defaults in the target, and it is not saved over.
bool SettingsStore::loadAccount(int number, AccountRecord& target, const QString& filePath) {
    const QString path = pathOr(filePath);
    ProfileFile doc;
    const bool readable = loadForWrite(path, doc);
    bool changed = false;
    const bool found = loadAccountFrom(doc, number, target, changed);
    if (changed && readable)
        doc.save(path);
    return found;
}

bool SettingsStore::loadAccountFrom(ProfileFile& doc, int number, AccountRecord& target,
                                    bool& changed) {
    const QString section = accountSection(number);
    const bool exists = doc.hasSection(section);
    auto text = [&](const char16_t* key, int maxLength = 255, const QString& fallback = {}) {
        return doc.read(section, QString::fromUtf16(key), fallback, maxLength);
    };
    auto flag = [&](const char16_t* key) {
        return isTrueText(text(key));
    };

    AccountRecord a;
    a.label =
        text(u"label", 255, number == 0 ? QStringLiteral("Local (call by IP address)") : QString());
    a.server = text(u"server", kLongValue);
    a.proxy = text(u"proxy", kLongValue);
    a.domain = text(u"domain", kLongValue);
    a.username = text(u"username", kLongValue);
    a.password = text(u"password", kPasswordValue);
    a.authID = text(u"authID", kLongValue);
    a.displayName = text(u"displayName", kLongValue);
    a.dialingPrefix = text(u"dialingPrefix");
    a.dialPlan = text(u"dialPlan");
    a.hideCID = text(u"hideCID");
    a.SRTP = text(u"SRTP");
    a.transport = text(u"transport", 255, QStringLiteral("udp"));
    a.publicAddr = text(u"publicAddr");
    a.registerRefresh = parseProfileInt(text(u"registerRefresh", 255, QStringLiteral("300")));
    a.keepAlive = parseProfileInt(text(u"keepAlive", 255, QStringLiteral("15")));
    a.publish = flag(u"publish");
    a.allowRewrite = flag(u"allowRewrite");
    a.ICE = flag(u"ICE");
    a.disableSessionTimer = flag(u"disableSessionTimer");
    a.tlsCertificate = normalisedFingerprint(text(u"tlsCertificate"));
    a.voicemailNumber = text(u"voicemailNumber");
    a.subscribeMWI = flag(u"subscribeMWI");

    if (!a.password.isEmpty()) {
        QString plain = a.password;
        if (decipherPassword(plain, passPhrase)) {
            a.password = plain;
        } else {
            // Plain text in the file: keep it, and store it protected from now on.
            doc.write(section, u"password", encipherPassword(a.password, passPhrase));
            changed = true;
        }
    }
    a.hasCredentials = !a.username.isEmpty();
    if (a.hideCID == u"0")
        a.hideCID.clear();
    else if (a.hideCID == u"1")
        a.hideCID = QStringLiteral("hard");
    if (a.registerRefresh < 1)
        a.registerRefresh = 300;
    else if (a.registerRefresh <= 10)
        a.registerRefresh = 10;
    if (a.keepAlive < 1)
        a.keepAlive = 15;
    else if (a.keepAlive == 1)
        a.keepAlive = 2;

    if (number == kLegacyAccount) {
        for (const char16_t* key :
             {u"server", u"proxy", u"SRTP", u"transport", u"publicAddr", u"publish", u"STUN",
              u"ICE", u"allowRewrite", u"domain", u"authID", u"username", u"passwordSize",
              u"password", u"id", u"displayName"})
            doc.removeKey(section, QString::fromUtf16(key));
        changed = changed || exists;
        if (exists && !a.domain.isEmpty())
            writeAccountTo(doc, 1, a);
    }
    target = a;
    return exists && (number == 0 || !a.domain.isEmpty());
}

void SettingsStore::writeAccountTo(ProfileFile& doc, int number, const AccountRecord& a) const {
    const QString section = accountSection(number);
    auto put = [&](const char16_t* key, const QString& value) {
        doc.write(section, QString::fromUtf16(key), value);
    };
    put(u"label", a.label);
    put(u"server", a.server);
    put(u"proxy", a.proxy);
    put(u"domain", a.domain);
    put(u"username", a.hasCredentials ? a.username : QString());
    put(u"password", a.hasCredentials ? encipherPassword(a.password, passPhrase) : QString());
    put(u"authID", a.authID);
    put(u"displayName", a.displayName);
    put(u"dialingPrefix", a.dialingPrefix);
    put(u"dialPlan", a.dialPlan);
    put(u"hideCID", a.hideCID);
    put(u"transport", a.transport);
    put(u"publicAddr", a.publicAddr);
    put(u"SRTP", a.SRTP);
    put(u"registerRefresh", QString::number(a.registerRefresh));
    put(u"keepAlive", QString::number(a.keepAlive));
    put(u"publish", boolText(a.publish));
    put(u"ICE", boolText(a.ICE));
    put(u"allowRewrite", boolText(a.allowRewrite));
    put(u"disableSessionTimer", boolText(a.disableSessionTimer));
    put(u"tlsCertificate", a.tlsCertificate);
    put(u"voicemailNumber", a.voicemailNumber);
    put(u"subscribeMWI", boolText(a.subscribeMWI));
}

// Changes the file only: the account held in memory stays as it is, even when number is the active
// one.
bool SettingsStore::saveAccount(int number, const AccountRecord& record, const QString& filePath) {
    const QString path = pathOr(filePath);
    ProfileFile doc;
    if (!loadForWrite(path, doc))
        return false;
    writeAccountTo(doc, number, record);
    return doc.save(path);
}

bool SettingsStore::deleteAccount(int number) {
    ProfileFile doc;
    if (!loadForWrite(iniFilePath, doc))
        return false;
    doc.removeSection(accountSection(number));
    return doc.save(iniFilePath);
}

// Gaps are reused: with accounts 1 and 3 the answer is 2. A section without a domain does not load
// either, so its number counts as free.
int SettingsStore::newAccountNumber() {
    const ProfileFile doc = ProfileFile::load(iniFilePath);
    // Reading only: a scratch copy keeps password migration out of this query.
    ProfileFile scratch = doc;
    for (int n = 1;; ++n) {
        AccountRecord unused;
        bool changed = false;
        if (!loadAccountFrom(scratch, n, unused, changed))
            return n;
    }
}

// Registers exePath as it stands, so load must have set it first.
bool SettingsStore::setRunAtStartup(bool enable) {
    return setAutostartEntry(enable, brand(), exePath, QStringLiteral("/minimized"));
}

bool SettingsStore::runsAtStartup() const {
    return autostartEntryStarts(brand(), exePath);
}

bool SettingsStore::peekAccount(int number, AccountRecord& target, const QString& filePath) {
    const ProfileFile doc = ProfileFile::load(filePath);
    const bool namesPhrase = doc.rawValue(kGlobal, u"passPhrase").has_value();
    // A file without a pass phrase of its own is read as any settings file:
    // with the default one. An export of an earlier version was enciphered
    // with the exporting program's phrase, which may be ours.
    QStringList phrases{doc.read(kGlobal, u"passPhrase", defaultPassPhrase())};
    if (!namesPhrase && passPhrase != phrases.first())
        phrases << passPhrase;
    const QString ownPhrase = passPhrase;
    bool found = false;
    for (const QString& phrase : std::as_const(phrases)) {
        ProfileFile scratch = doc;
        passPhrase = phrase;
        bool undeciphered = false; // the password did not decipher with this phrase
        found = loadAccountFrom(scratch, number, target, undeciphered);
        if (!undeciphered || number == kLegacyAccount)
            break;
    }
    passPhrase = ownPhrase;
    return found;
}

bool SettingsStore::saveAccountForExchange(int number, const AccountRecord& record,
                                           const QString& filePath) {
    const QString ownPhrase = std::exchange(passPhrase, defaultPassPhrase());
    const bool saved = saveAccount(number, record, filePath);
    passPhrase = ownPhrase;
    return saved;
}

} // namespace tallux
