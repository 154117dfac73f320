// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main window's dialogs that exist at most once: the settings dialog,
// the account dialog, the shortcuts dialog, the configuration export and
// import dialogs and a refused server certificate's dialog. A request for an open one brings it
// forward; a closed one is forgotten at once. Window thread only.
#include "ui/shortcuts/ShortcutsDialog.h"

#include <QObject>
#include <QPointer>

namespace tallux {

class AccountDialog;
class CertificateDialog;
struct ServerCertificate;
class ConfigExchangeDialog;
class SettingsDialog;
struct Desktop;

class DialogHost : public QObject {
    Q_OBJECT
public:
    // The dialogs are children of `owner` (the main window).
    DialogHost(Desktop& desktop, QWidget* owner);

    SettingsDialog* openSettings();
    // `number`: 1, 2, ... a SIP account, kNewAccount or kLocalAccount. An open
    // account dialog stays on the account it edits.
    AccountDialog* openAccount(int number, bool focusPassword = false);
    ConfigExchangeDialog* openExport();
    ConfigExchangeDialog* openImport(const QString& file);
    ShortcutsDialog* openShortcuts();
    // An open one showing another certificate shows this one instead.
    CertificateDialog* openCertificate(const ServerCertificate& certificate);

    // The open dialogs, or null.
    SettingsDialog* settings() const;
    AccountDialog* account() const;
    ConfigExchangeDialog* exportDialog() const;
    ConfigExchangeDialog* importDialog() const;
    ShortcutsDialog* shortcuts() const { return m_shortcuts; }
    CertificateDialog* certificate() const;

private:
    template <typename Dialog> void adopt(QPointer<Dialog>& slot, Dialog* dialog, const char* what);

    Desktop& m_desktop;
    QWidget* m_owner;
    QPointer<SettingsDialog> m_settings;
    QPointer<AccountDialog> m_account;
    QPointer<ConfigExchangeDialog> m_export;
    QPointer<ConfigExchangeDialog> m_import;
    QPointer<ShortcutsDialog> m_shortcuts;
    QPointer<CertificateDialog> m_certificate;
};

} // namespace tallux
