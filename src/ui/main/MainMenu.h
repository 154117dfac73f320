// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main menu as data, built anew each time it opens: the accounts with
// their rules, the dialogs, the exchange submenu, the version line and Exit.
// The main window turns it into a QMenu. Window thread only.
#include "app/VendorSite.h"

#include <QString>

#include <vector>

namespace tallux {

// The command numbers of the main window, shared by the menu and the keyboard.
enum MainCommand : int {
    kCommandNone = 0,
    kCommandAddAccount = 32771,
    kCommandAccountFirst = 40000,     // + n - 1: make account n active, or not
    kCommandEditAccountFirst = 40100, // + n - 1: edit account n
    kCommandCheckUpdates = 32813,
    kCommandEditLocalAccount = 32808,
    kCommandSettings = 32789,
    kCommandShortcuts = 32798,
    kCommandAlwaysOnTop = 32776,
    kCommandExportConfiguration = 32819,
    kCommandImportConfiguration = 32818,
    kCommandExportCallLog = 32820,
    kCommandImportCallLog = 32821,
    kCommandExportContacts = 32822,
    kCommandImportContacts = 32823,
    kCommandSaveDiagnostics = 32824,
    kCommandViewLog = 32786,
    kCommandVisitWebsite = 32791,
    kCommandExit = 32784,
    kCommandMicrophoneMute = 32802,
    kCommandSpeakerMute = 32803,
};
inline constexpr int kMaxAccounts = 100;

struct MenuEntry {
    enum class Kind { Item, Separator, Submenu };
    Kind kind = Kind::Item;
    QString text; // translated; a key hint follows a tab
    int command = kCommandNone;
    bool checkable = false;
    bool checked = false;
    std::vector<MenuEntry> children; // a submenu's items

    static MenuEntry separator() { return {Kind::Separator, {}, kCommandNone, false, false, {}}; }
};

struct MenuAccount {
    QString label;
    QString username;
    QString domain;
};

// What the menu depends on.
struct MainMenuState {
    std::vector<MenuAccount> accounts; // accounts 1, 2, ... as configured
    int activeAccount = 0;             // `accountId`
    bool enableLocalAccount = false;
    bool alwaysOnTop = false;
    bool enableLog = false;
    bool website = hasVendorSite(); // "Visit Website" only with a site to visit
};

std::vector<MenuEntry> buildMainMenu(const MainMenuState& state);

// The menu text of an account: its label, else "user@domain".
QString accountMenuText(const MenuAccount& account);

} // namespace tallux
