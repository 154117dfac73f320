#pragma once
// The main window's dialogs that exist at most once: the settings dialog,
// the account dialog, the shortcuts dialog and the configuration export and
// import dialogs. A request for an open one brings it forward; a closed one
// is forgotten at once. Window thread only.
#include "ui/shortcuts/ShortcutsDialog.h"

#include <QObject>
#include <QPointer>

namespace tallux {

class AccountDialog;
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

    // The open dialogs, or null.
    SettingsDialog* settings() const;
    AccountDialog* account() const;
    ConfigExchangeDialog* exportDialog() const;
    ConfigExchangeDialog* importDialog() const;
    ShortcutsDialog* shortcuts() const { return m_shortcuts; }

private:
    template <typename Dialog> void adopt(QPointer<Dialog>& slot, Dialog* dialog, const char* what);

    Desktop& m_desktop;
    QWidget* m_owner;
    QPointer<SettingsDialog> m_settings;
    QPointer<AccountDialog> m_account;
    QPointer<ConfigExchangeDialog> m_export;
    QPointer<ConfigExchangeDialog> m_import;
    QPointer<ShortcutsDialog> m_shortcuts;
};

} // namespace tallux
