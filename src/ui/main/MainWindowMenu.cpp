// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's menu and the commands it and the keyboard run.
#include "ui/controls/FileDialogs.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Diagnostics.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "app/VendorSite.h"
#include "sip/Accounts.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/dialogs/AccountRules.h"
#include "ui/main/DialogHost.h"
#include "ui/main/UpdateChecker.h"
#include "ui/pages/CallLogPage.h"
#include "ui/pages/ContactsPage.h"
#include "ui/shell/Desktop.h"
#include "ui/shell/TestSeams.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QUrl>

namespace tallux {

namespace {

// Builds the main window's menu, shows it and carries out the commands that it and the keyboard
// give. The entries are computed afresh from the settings at each opening, turned into Qt actions
// that carry their command number as data, and the number of the chosen action goes to runCommand.
// From there a command reaches a dialog, a page, a setting or a callback of the desktop. Submenus
// are filled by recursion, and an item without a command is shown disabled, so it cannot be
// chosen.
void fillMenu(QMenu& menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::Separator:
            menu.addSeparator();
            break;
        case MenuEntry::Kind::Submenu:
            fillMenu(*menu.addMenu(entry.text), entry.children);
            break;
        case MenuEntry::Kind::Item: {
            QAction* action = menu.addAction(entry.text);
            action->setData(entry.command);
            action->setCheckable(entry.checkable);
            action->setChecked(entry.checked);
            action->setEnabled(entry.command != kCommandNone);
            break;
        }
        }
    }
}

} // namespace

// Accounts are numbered from 1 without gaps: the loop ends at the first number that does not load.
// The list index is therefore the account number less one, so index 0 holds account 1.
std::vector<MenuEntry> MainWindow::mainMenuEntries() const {
    SettingsStore& store = settingsStore();
    MainMenuState state;
    for (int n = 1; n <= kMaxAccounts; ++n) {
        AccountRecord account;
        if (!store.loadAccount(n, account))
            break;
        state.accounts.push_back({account.label, account.username, account.domain});
    }
    state.activeAccount = store.accountId;
    state.enableLocalAccount = store.enableLocalAccount;
    state.alwaysOnTop = store.alwaysOnTop;
    state.enableLog = store.enableLog;
    return buildMainMenu(state);
}

// The menu lives on the stack and exec() blocks until it closes, so the chosen action is still
// alive when its command is read. The command itself runs before the menu is destroyed.
void MainWindow::openMainMenu(bool atButton, bool fromTray) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mainMenu"));
    fillMenu(menu, mainMenuEntries());
    // The tray's menu leaves a hidden window hidden.
    if (!fromTray || isVisible()) {
        if (!isVisible())
            show();
        raise();
        activateWindow();
    }
    // exec() takes screen coordinates, so the button's top left corner is mapped to them;
    // QCursor::pos() already is in them.
    const QPoint position = atButton ? m_menuButton->mapToGlobal(QPoint(0, 0)) : QCursor::pos();
    // exec() gives null when the menu is dismissed without a choice, and then nothing runs.
    if (QAction* chosen = menu.exec(position); chosen && chosen->data().toInt() != kCommandNone)
        runCommand(chosen->data().toInt());
}

// Two blocks of kMaxAccounts consecutive numbers carry an account in the command itself, so they
// are tested before the switch over single commands. Offsets start at 0 and accounts at 1:
// kCommandAccountFirst + 2 toggles account 3. A number that matches nothing is ignored.
void MainWindow::runCommand(int command) {
    SettingsStore& store = settingsStore();
    if (command >= kCommandAccountFirst && command < kCommandAccountFirst + kMaxAccounts) {
        toggleAccount(command - kCommandAccountFirst + 1);
        return;
    }
    if (command >= kCommandEditAccountFirst && command < kCommandEditAccountFirst + kMaxAccounts) {
        // The active account when there is one, else the account chosen.
        m_dialogs->openAccount(store.accountId > 0 ? store.accountId
                                                   : command - kCommandEditAccountFirst + 1);
        return;
    }
    switch (command) {
    case kCommandAddAccount:
        m_dialogs->openAccount(kNewAccount);
        break;
    case kCommandEditLocalAccount:
        // The local account opens for editing when it is enabled or when no account is selected
        // (accountId 0); otherwise the command does nothing.
        if (store.enableLocalAccount || store.accountId == 0)
            m_dialogs->openAccount(kLocalAccount);
        break;
    case kCommandSettings:
        m_dialogs->openSettings();
        break;
    case kCommandShortcuts:
        m_dialogs->openShortcuts();
        break;
    case kCommandExportConfiguration:
        m_dialogs->openExport();
        break;
    case kCommandImportConfiguration:
        importConfiguration();
        break;
    // Export and import share one lookup of the page. qobject_cast passes a null page through as
    // null, so the command then has no effect.
    case kCommandExportCallLog:
    case kCommandImportCallLog:
        // The pages own their exchange; without its store a page is not there.
        if (auto* calls = qobject_cast<CallLogPage*>(page(LogsTab))) {
            if (command == kCommandExportCallLog)
                calls->exportLog(false);
            else
                calls->importLog();
        }
        break;
    case kCommandExportContacts:
    case kCommandImportContacts:
        if (auto* contacts = qobject_cast<ContactsPage*>(page(ContactsTab))) {
            if (command == kCommandExportContacts)
                contacts->exportContacts(false);
            else
                contacts->importContacts();
        }
        break;
    case kCommandAlwaysOnTop:
        // The setting is flipped first, because the window is then given the new value, and the
        // save is only scheduled, not done here.
        store.alwaysOnTop = !store.alwaysOnTop;
        setAlwaysOnTop(store.alwaysOnTop);
        scheduleSettingsSave();
        break;
    case kCommandSaveDiagnostics:
        saveDiagnosticsAs();
        break;
    case kCommandViewLog:
        // fromLocalFile() turns the path into a file URL, which the desktop opens with its own
        // program for that type.
        QDesktopServices::openUrl(QUrl::fromLocalFile(store.logFilePath));
        break;
    case kCommandVisitWebsite:
        if (hasVendorSite())
            QDesktopServices::openUrl(QUrl(QString::fromLatin1(kVendorSite)));
        break;
    case kCommandCheckUpdates:
        // The update checker is a pointer that may be null, so both it and a vendor site are
        // needed before a check starts.
        if (m_desktop.updates && hasVendorSite())
            m_desktop.updates->check().checkForUpdates(true);
        break;
    case kCommandExit:
        // Exit does not close the window itself: it hands the request to the desktop's callback,
        // and does nothing when none is set.
        if (m_desktop.onCloseRequested)
            m_desktop.onCloseRequested();
        break;
    case kCommandMicrophoneMute:
        // The argument picks the direction: true is the microphone, false the speaker.
        toggleMute(true);
        break;
    case kCommandSpeakerMute:
        toggleMute(false);
        break;
    default:
        break;
    }
}

// Opens the active account, or the form for a new one when accountId is 0 or less. focusPassword
// is handed on to the dialog unchanged.
void MainWindow::openAccountDialog(bool focusPassword) {
    const int active = settingsStore().accountId;
    m_dialogs->openAccount(active > 0 ? active : kNewAccount, focusPassword);
}

void MainWindow::openCertificateDialog(const ServerCertificate& certificate) {
    m_dialogs->openCertificate(certificate);
}

// The file first; the import dialog then shows what it holds.
void MainWindow::saveDiagnosticsAs() {
    const QString path = chooseArchiveFile(this, translate(QStringLiteral("Save diagnostics...")),
                                           QStringLiteral("tallux-diagnostics.zip"));
    // An empty path means that the user cancelled, which is not reported as an error.
    if (path.isEmpty())
        return;
    // Passed to saveDiagnostics and put into the message shown when that returns false.
    QString error;
    if (saveDiagnostics(m_desktop, path, this, error))
        appendTestRecord(QStringLiteral("diagnostics: ") + path);
    else
        m_desktop.showError(
            translate(QStringLiteral("The diagnostics could not be saved: %1")).arg(error));
}

// Cancelling the file chooser gives an empty name, and the import dialog is then not opened.
void MainWindow::importConfiguration() {
    const QString file =
        QFileDialog::getOpenFileName(this, translate(QStringLiteral("Import Configuration")),
                                     QString(), translate(QStringLiteral("Ini Files (*.ini)")));
    if (!file.isEmpty())
        m_dialogs->openImport(file);
}

// No mute state is kept here; the click goes to the desktop's levels.
void MainWindow::toggleMute(bool microphone) {
    m_desktop.levels.clickMute(microphone ? AudioDirection::Microphone : AudioDirection::Speaker);
}

} // namespace tallux
