// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main/MainMenu.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"

namespace tallux {

namespace {

// Turns a snapshot of the program's state into the main menu as a list of entries, with no widget
// involved. buildMainMenu starts with what addAccounts yields, appends the fixed and the optional
// entries in display order and has tidySeparators go over the top level before it returns. The
// small helpers translate their text themselves, so callers pass the untranslated wording; account
// names bypass them and stay as configured.
MenuEntry item(const QString& text, int command, const QString& keyHint = {}) {
    MenuEntry entry;
    entry.text = translate(text) + (keyHint.isEmpty() ? QString() : u'\t' + keyHint);
    entry.command = command;
    return entry;
}

MenuEntry checkItem(const QString& text, int command, bool checked) {
    MenuEntry entry = item(text, command);
    entry.checkable = true;
    entry.checked = checked;
    return entry;
}

MenuEntry submenu(const QString& text, std::vector<MenuEntry> children) {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Submenu;
    entry.text = translate(text);
    entry.children = std::move(children);
    return entry;
}

// The account items and "Edit Account", which go before "Add Account...".
void addAccounts(std::vector<MenuEntry>& menu, const MainMenuState& state) {
    const int count = int(state.accounts.size());
    const QString editHint = QStringLiteral("Ctrl+M");
    if (count == 1) {
        // A single account needs no name to tell it apart, so the entry says what it does; the
        // tick shows whether the account is active.
        menu.push_back(checkItem(QStringLiteral("Make Active"), kCommandAccountFirst,
                                 state.activeAccount == 1));
        menu.push_back(item(QStringLiteral("Edit Account"), kCommandEditAccountFirst, editHint));
        return;
    }
    if (count == 0)
        return;
    std::vector<MenuEntry> editItems;
    for (int n = 1; n <= count; ++n) {
        const MenuAccount& account = state.accounts[size_t(n - 1)];
        MenuEntry entry;
        entry.text = accountMenuText(account);
        // Accounts count from 1, commands from the base: account 3 gets 40002 here and 40102 for
        // editing below. The two ranges are 100 apart, so they stay distinct for up to
        // kMaxAccounts accounts.
        entry.command = kCommandAccountFirst + n - 1;
        entry.checkable = true;
        entry.checked = n == state.activeAccount;
        menu.push_back(entry);
        // The menu already holds its own copy, so the same entry is reused for the edit list;
        // there it must lose its tick.
        entry.command = kCommandEditAccountFirst + n - 1;
        entry.checkable = entry.checked = false;
        editItems.push_back(entry);
    }
    menu.push_back(MenuEntry::separator());
    // With an active account one entry with the key hint is enough and the edit list is dropped.
    // With none active the user has to pick, so the list becomes a submenu.
    if (state.activeAccount >= 1)
        menu.push_back(item(QStringLiteral("Edit Account"), kCommandEditAccountFirst, editHint));
    else
        menu.push_back(submenu(QStringLiteral("Edit Account"), std::move(editItems)));
}

// No separator first, last or twice in a row.
void tidySeparators(std::vector<MenuEntry>& menu) {
    std::vector<MenuEntry> tidy;
    for (MenuEntry& entry : menu) {
        const bool separator = entry.kind == MenuEntry::Kind::Separator;
        // Separator, A, separator, separator, B, separator becomes A, separator, B: this check
        // drops the first and the repeated one, the loop below the last. Submenu children are not
        // looked at and stay as built.
        if (separator && (tidy.empty() || tidy.back().kind == MenuEntry::Kind::Separator))
            continue;
        tidy.push_back(std::move(entry));
    }
    while (!tidy.empty() && tidy.back().kind == MenuEntry::Kind::Separator)
        tidy.pop_back();
    menu = std::move(tidy);
}

} // namespace

QString accountMenuText(const MenuAccount& account) {
    if (!account.label.isEmpty())
        return account.label;
    // Both values go in with one arg() call, so a "%2" inside the username is kept as text and not
    // replaced by the domain.
    return QStringLiteral("%1@%2").arg(account.username, account.domain);
}

std::vector<MenuEntry> buildMainMenu(const MainMenuState& state) {
    std::vector<MenuEntry> menu;
    addAccounts(menu, state);
    menu.push_back(item(QStringLiteral("Add Account..."), kCommandAddAccount));
    if (state.enableLocalAccount)
        menu.push_back(item(QStringLiteral("Edit Local Account"), kCommandEditLocalAccount,
                            QStringLiteral("Ctrl+L")));
    menu.push_back(item(QStringLiteral("Settings"), kCommandSettings, QStringLiteral("Ctrl+P")));
    menu.push_back(MenuEntry::separator());
    menu.push_back(item(QStringLiteral("Shortcuts"), kCommandShortcuts, QStringLiteral("Ctrl+S")));
    menu.push_back(MenuEntry::separator());
    menu.push_back(
        checkItem(QStringLiteral("Always on Top"), kCommandAlwaysOnTop, state.alwaysOnTop));
    menu.push_back(submenu(
        QStringLiteral("Export/Import"),
        {item(QStringLiteral("Export Configuration"), kCommandExportConfiguration),
         item(QStringLiteral("Import Configuration"), kCommandImportConfiguration),
         MenuEntry::separator(), item(QStringLiteral("Export Call Log"), kCommandExportCallLog),
         item(QStringLiteral("Import Call Log"), kCommandImportCallLog), MenuEntry::separator(),
         item(QStringLiteral("Export Contacts"), kCommandExportContacts),
         item(QStringLiteral("Import Contacts"), kCommandImportContacts)}));
    if (state.enableLog)
        menu.push_back(item(QStringLiteral("View Log File"), kCommandViewLog));
    menu.push_back(item(QStringLiteral("Save diagnostics..."), kCommandSaveDiagnostics));
    if (state.website) {
        menu.push_back(MenuEntry::separator());
        menu.push_back(
            item(QStringLiteral("Visit Website"), kCommandVisitWebsite, QStringLiteral("Ctrl+W")));
    }
    menu.push_back(MenuEntry::separator());
    // The version line keeps kCommandNone, so it carries no command of its own.
    MenuEntry version;
    version.text = QStringLiteral("%1 %2").arg(translate(QStringLiteral("Version")),
                                               QString::fromLatin1(kProgramVersion));
    menu.push_back(version);
    menu.push_back(MenuEntry::separator());
    menu.push_back(item(QStringLiteral("Exit"), kCommandExit, QStringLiteral("Ctrl+Q")));
    tidySeparators(menu);
    return menu;
}

} // namespace tallux
