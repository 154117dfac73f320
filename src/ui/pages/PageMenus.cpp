// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/pages/PageMenus.h"

#include "app/Translate.h"

#include <QMenu>

namespace tallux {

namespace {

PageMenuItem item(const QString& text, int command, bool enabled = true) {
    return {PageMenuItem::Kind::Item, text, command, enabled, {}};
}

PageMenuItem separator() {
    return {PageMenuItem::Kind::Separator, {}, kPageNone, true, {}};
}

void appendExchange(std::vector<PageMenuItem>& menu) {
    menu.push_back(separator());
    menu.push_back(item(translate(QStringLiteral("Export")), kPageExport));
    menu.push_back(item(translate(QStringLiteral("Import")), kPageImport));
}

} // namespace

std::vector<PageMenuItem> callLogMenu(int selectedRows, bool firstNumberIsContact) {
    const bool one = selectedRows == 1;
    const bool any = selectedRows > 0;
    std::vector<PageMenuItem> menu = {
        item(translate(QStringLiteral("Call")), kPageCall, one),
        separator(),
        item(translate(QStringLiteral("Add Contact")), kPageAdd, any && !firstNumberIsContact),
        item(translate(QStringLiteral("Copy")), kPageCopy, one),
        item(translate(QStringLiteral("Delete")), kPageDelete, any),
    };
    appendExchange(menu);
    return menu;
}

std::vector<PageMenuItem> contactsMenu(const ContactsMenuState& state) {
    const bool any = state.selectedRows > 0;
    std::vector<PageMenuItem> menu;
    if (any && state.ringing && state.pickupAvailable) {
        menu.push_back(item(translate(QStringLiteral("Call Pickup")), kPageCallPickup));
        menu.push_back(separator());
    }
    const bool otherPhone = !state.phone.isEmpty() && state.phone != state.number;
    const bool otherMobile = !state.mobile.isEmpty() && state.mobile != state.number;
    if (any && (otherPhone || otherMobile)) {
        PageMenuItem call{
            PageMenuItem::Kind::Submenu, translate(QStringLiteral("Call")), kPageNone, true, {}};
        call.children.push_back(item(state.number, kPageCall));
        if (otherPhone)
            call.children.push_back(item(state.phone, kPageCallPhone));
        if (otherMobile)
            call.children.push_back(item(state.mobile, kPageCallMobile));
        menu.push_back(std::move(call));
    } else {
        menu.push_back(item(translate(QStringLiteral("Call")), kPageCall, any));
    }
    menu.push_back(separator());
    menu.push_back(item(translate(QStringLiteral("Add")), kPageAdd));
    menu.push_back(item(translate(QStringLiteral("Edit")), kPageEdit, any));
    menu.push_back(item(translate(QStringLiteral("Copy")), kPageCopy, any));
    menu.push_back(item(translate(QStringLiteral("Delete")), kPageDelete, any));
    appendExchange(menu);
    return menu;
}

void fillPageMenu(QMenu& menu, const std::vector<PageMenuItem>& items) {
    for (const PageMenuItem& entry : items) {
        switch (entry.kind) {
        case PageMenuItem::Kind::Separator:
            menu.addSeparator();
            break;
        case PageMenuItem::Kind::Submenu:
            fillPageMenu(*menu.addMenu(entry.text), entry.children);
            break;
        case PageMenuItem::Kind::Item: {
            QAction* action = menu.addAction(entry.text);
            action->setData(entry.command);
            action->setEnabled(entry.enabled);
            break;
        }
        }
    }
}

int pageCommandOf(const QAction* action) {
    return action ? action->data().toInt() : kPageNone;
}

} // namespace tallux
