// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main/DialogHost.h"

#include "ui/dialogs/AccountDialog.h"
#include "ui/dialogs/CertificateDialog.h"
#include "ui/dialogs/ConfigExchangeDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/shell/TestSeams.h"
#include "ui/shortcuts/ShortcutsDialog.h"

namespace tallux {

namespace {

// Opens the program's dialogs and tracks one of each kind in its own slot. An open method either
// reuses the dialog in the slot or hands a new one to adopt(), which fills the slot, arranges for
// it to be cleared when the dialog finishes, and shows the dialog. New and reused dialogs alike
// come to the front through bringForward(). The slots are QPointers, so a dialog deleted in
// another way reads as null.
void bringForward(QWidget* dialog) {
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

DialogHost::DialogHost(Desktop& desktop, QWidget* owner)
    : QObject(owner), m_desktop(desktop), m_owner(owner) {}

// Null while no such dialog is tracked. The dialog deletes itself after closing, so a caller
// should not hold on to the plain pointer.
SettingsDialog* DialogHost::settings() const {
    return m_settings;
}

AccountDialog* DialogHost::account() const {
    return m_account;
}

CertificateDialog* DialogHost::certificate() const {
    return m_certificate;
}

ConfigExchangeDialog* DialogHost::exportDialog() const {
    return m_export;
}

ConfigExchangeDialog* DialogHost::importDialog() const {
    return m_import;
}

// The dialog is forgotten as it closes (before its deletion), so that the
// next request opens a new one.
template <typename Dialog>
void DialogHost::adopt(QPointer<Dialog>& slot, Dialog* dialog, const char* what) {
    slot = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda keeps a reference to the slot, so the slot must be a member of this host; with
    // `this` as context, the connection ends when the host goes.
    connect(dialog, &QDialog::finished, this, [this, &slot, dialog] {
        // A dialog that finishes late must not clear a slot that already holds its successor.
        if (slot == dialog)
            slot.clear();
        // Deletion waits for the event loop, so code still running inside the dialog's signal can
        // finish.
        dialog->deleteLater();
    });
    appendTestRecord(QStringLiteral("dialog: ") + QLatin1String(what));
    bringForward(dialog);
}

SettingsDialog* DialogHost::openSettings() {
    if (m_settings) {
        // While its Save applies, it is on its way out.
        if (!m_settings->saving())
            bringForward(m_settings);
        // The closing dialog is still returned, and no second one opens until it has finished and
        // cleared the slot.
        return m_settings;
    }
    adopt(m_settings, new SettingsDialog(m_desktop, m_owner), "Settings");
    return m_settings;
}

AccountDialog* DialogHost::openAccount(int number, bool focusPassword) {
    // `number` counts only for a new dialog; one already open comes forward with the account it
    // has.
    if (!m_account)
        adopt(m_account, new AccountDialog(m_desktop, number, m_owner), "Account");
    else
        bringForward(m_account);
    // Done for a new and a reused dialog alike, after it was activated.
    if (focusPassword)
        m_account->focusPassword();
    return m_account;
}

CertificateDialog* DialogHost::openCertificate(const ServerCertificate& certificate) {
    if (m_certificate && m_certificate->certificate() == certificate) {
        bringForward(m_certificate);
        return m_certificate;
    }
    // A different certificate replaces the open dialog. Rejecting the old one first lets its
    // finished handler clear the slot before adopt() fills it again.
    if (m_certificate)
        m_certificate->reject();
    adopt(m_certificate, new CertificateDialog(certificate, m_owner), "Server Certificate");
    return m_certificate;
}

ConfigExchangeDialog* DialogHost::openExport() {
    // Export and import share a dialog class but have separate slots, so both can be open at once.
    if (m_export)
        bringForward(m_export);
    else
        adopt(m_export,
              new ConfigExchangeDialog(m_desktop, ConfigExchangeDialog::Mode::Export, {}, m_owner),
              "Export Configuration");
    return m_export;
}

ConfigExchangeDialog* DialogHost::openImport(const QString& file) {
    if (m_import) {
        // An open import dialog is switched to the new file, so the latest request wins.
        m_import->setImportFile(file);
        bringForward(m_import);
    } else {
        adopt(
            m_import,
            new ConfigExchangeDialog(m_desktop, ConfigExchangeDialog::Mode::Import, file, m_owner),
            "Import Configuration");
    }
    return m_import;
}

ShortcutsDialog* DialogHost::openShortcuts() {
    if (m_shortcuts)
        bringForward(m_shortcuts);
    else
        adopt(m_shortcuts, new ShortcutsDialog(m_desktop, m_owner), "Shortcuts");
    return m_shortcuts;
}

} // namespace tallux
