// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ConfigExchange.h"

#include "app/ProfileFile.h"
#include "app/SettingsStore.h"
#include "app/ShortcutLine.h"

namespace tallux {

QString exchangeEntryText(int number, const AccountRecord& account) {
    const QString label =
        account.label.isEmpty() ? account.username + u'@' + account.domain : account.label;
    return QString::number(number) + QStringLiteral(": ") + label;
}

// Only the first colon counts, so "2: Office: east" gives 2. A missing colon, a non-number or a
// negative number gives -1.
int exchangeEntryNumber(const QString& entry) {
    const qsizetype colon = entry.indexOf(u':');
    bool ok = false;
    const int number = colon < 0 ? -1 : entry.first(colon).trimmed().toInt(&ok);
    return ok && number >= 0 ? number : -1;
}

QStringList exchangeEntries(SettingsStore& store, const QString& filePath, bool withLocal) {
    const bool own = filePath.isEmpty() || filePath == store.iniFilePath;
    QStringList entries;
    for (int n = withLocal ? 0 : 1;; ++n) {
        AccountRecord account;
        const bool found =
            own ? store.loadAccount(n, account) : store.peekAccount(n, account, filePath);
        if (found)
            entries << exchangeEntryText(n, account);
        else if (n > 0)
            break;
    }
    return entries;
}

bool fileSectionHasKeys(const QString& filePath, const QString& section) {
    return !ProfileFile::load(filePath).keys(section).isEmpty();
}

bool exportConfiguration(SettingsStore& store, const QString& filePath,
                         const QStringList& accountEntries, bool settings, bool shortcuts) {
    ProfileFile fresh = ProfileFile::parse(QStringLiteral("[Global]"));
    fresh.write(u"Global", u"version", QString::fromLatin1(kProgramVersion));
    bool written = fresh.save(filePath);
    if (settings)
        written = store.save(filePath) && written;
    if (shortcuts)
        written = saveShortcuts(loadShortcuts(store.iniFilePath), filePath) && written;
    int target = 1;
    for (const QString& entry : accountEntries) {
        const int n = exchangeEntryNumber(entry);
        AccountRecord account;
        if (n < 0 || !store.loadAccount(n, account))
            continue;
        written = store.saveAccountForExchange(n == 0 ? 0 : target++, account, filePath) && written;
    }
    return written;
}

ImportResult importConfiguration(SettingsStore& store, const QString& filePath,
                                 const QStringList& accountEntries, bool settings, bool shortcuts) {
    ImportResult result;
    if (settings) {
        store.readSettings(filePath);
        result.restart = true;
    }
    if (shortcuts) {
        result.written = saveShortcuts(loadShortcuts(filePath), store.iniFilePath);
        result.shortcutsImported = true;
        // The panel's place in the main window is fixed when it is created:
        // switching it on takes a new start.
        if (!settings && !store.enableShortcuts) {
            store.enableShortcuts = true;
            result.restart = true;
        }
    }
    int next = store.newAccountNumber();
    const bool hadNone = next == 1;
    bool sipImported = false;
    for (const QString& entry : accountEntries) {
        const int n = exchangeEntryNumber(entry);
        AccountRecord account;
        if (n < 0 || !store.peekAccount(n, account, filePath))
            continue;
        if (n == 0) {
            result.written = store.saveAccount(0, account) && result.written;
            result.localImported = true;
            continue;
        }
        result.written = store.saveAccount(next++, account) && result.written;
        sipImported = true;
    }
    if (hadNone && sipImported) {
        if (result.restart)
            store.accountId = 1;
        else
            result.makeFirstActive = true;
    }
    if (result.restart)
        result.written = store.save() && result.written;
    return result;
}

} // namespace tallux
