// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The context menus of the call log and contacts pages, as data: which items
// they hold and which are enabled for a selection. The pages turn them into
// QMenus. Window thread only.
#include <QString>

#include <vector>

class QAction;
class QMenu;

namespace tallux {

// The pages' command numbers.
enum PageCommand : int {
    kPageNone = 0,
    kPageCall = 32777,
    kPageCallPickup = 32778,
    kPageCallPhone = 32810,
    kPageCallMobile = 32811,
    kPageAdd = 32775,
    kPageEdit = 32783,
    kPageCopy = 32781,
    kPageDelete = 32782,
    kPageExport = 32804,
    kPageImport = 32801,
};

struct PageMenuItem {
    enum class Kind { Item, Separator, Submenu };
    Kind kind = Kind::Item;
    QString text; // translated
    int command = kPageNone;
    bool enabled = true;
    std::vector<PageMenuItem> children;
};

// Call, a separator, Add Contact, Copy, Delete, a separator, Export, Import.
// Call and Copy need exactly one selected row, Delete any; Add Contact needs
// a selection whose first entry's number is no contact's yet.
std::vector<PageMenuItem> callLogMenu(int selectedRows, bool firstNumberIsContact);

struct ContactsMenuState {
    int selectedRows = 0;
    // Of the first selected contact:
    bool ringing = false;
    bool pickupAvailable = false; // enableFeatureCodeCP and a pickup code
    QString number;
    QString phone;
    QString mobile;
};
// (Call Pickup, a separator,) Call, a separator, Add, Edit, Copy, Delete, a
// separator, Export, Import. Call becomes a submenu of the number, the phone
// and the mobile when the contact has another phone or mobile.
std::vector<PageMenuItem> contactsMenu(const ContactsMenuState& state);

void fillPageMenu(QMenu& menu, const std::vector<PageMenuItem>& items);
// The command of an action of such a menu (kPageNone for none).
int pageCommandOf(const QAction* action);

} // namespace tallux
