// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Copying accounts, the [Settings] section and the [Shortcuts] section
// between the program's settings file and another file of the same format:
// the export writes a new file, the import reads one into the running
// program. The dialogs only choose what is copied. Window thread only.
#include <QString>
#include <QStringList>

namespace tallux {

class SettingsStore;
struct AccountRecord;

// An account as the lists show it: "<number>: <label>", the label being
// "user@domain" when the account has none.
QString exchangeEntryText(int number, const AccountRecord& account);
// The number before the first ":", or -1.
int exchangeEntryNumber(const QString& entry);

// The accounts of a settings file (empty path: the program's own), numbers
// from 0 (with the local account) or from 1 upwards; the first number above
// 0 without an account ends the list. Another installation's file is only
// read, never changed.
QStringList exchangeEntries(SettingsStore& store, const QString& filePath, bool withLocal);

// Whether the file holds at least one key in the section.
bool fileSectionHasKeys(const QString& filePath, const QString& section);

// Writes a new file (an existing one is emptied): [Global] with the version,
// then the chosen sections, then the chosen accounts, the SIP accounts
// renumbered 1, 2, ... in list order and the local account as [Account0].
// Passwords stay enciphered, with the default pass phrase, so that another
// installation reads them whatever its own phrase. False when the file could
// not be written.
bool exportConfiguration(SettingsStore& store, const QString& filePath,
                         const QStringList& accountEntries, bool settings, bool shortcuts);

struct ImportResult {
    bool written = true;            // every write to the program's file succeeded
    bool restart = false;           // the program must start again to apply it
    bool makeFirstActive = false;   // make account 1 active (the program had none)
    bool localImported = false;     // [Account0] was replaced
    bool shortcutsImported = false; // [Shortcuts] was replaced
};

// Reads the chosen parts of `filePath` into the running program: [Settings]
// replaces the running values, [Shortcuts] replaces the program's shortcuts
// (switching the panel on when neither it nor the settings were imported),
// and the accounts are appended after the program's own ones (an imported
// local account replaces the local account).
ImportResult importConfiguration(SettingsStore& store, const QString& filePath,
                                 const QStringList& accountEntries, bool settings, bool shortcuts);

} // namespace tallux
