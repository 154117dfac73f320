// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/Pages.h"

#include "app/SettingsStore.h"

#include "data/ContactsStore.h"
#include "sip/Buddies.h"
#include "sip/Placeholders.h"
#include "ui/calls/TransferDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/pages/CallLogPage.h"
#include "ui/pages/ContactsPage.h"
#include "ui/pages/PresenceLink.h"
#include "ui/shell/Desktop.h"

#include <QPointer>

namespace tallux {

// The call log and contacts pages show the stores; a store that did not open
// leaves its tab empty.
InstalledPages installPages(Desktop& desktop) {
    InstalledPages pages;
    if (!desktop.window)
        return pages;
    // Declared outside the block because the call log page below captures it too; it stays null
    // when there is no contacts store.
    QPointer<ContactsPage> contactsPage;
    if (desktop.contacts) {
        DirectoryHooks hooks;
        hooks.expandPlaceholders = [](const QString& text) {
            return expandGeneralPlaceholders(text);
        };
        hooks.showBalloon = [&desktop](const QString& title, const QString& text) {
            // Tested at each call, since the link can outlive the window.
            if (desktop.window)
                desktop.window->showTrayBalloon(title, text, false);
        };
        hooks.showShortcutPresence = [&desktop](const DirectoryPresence& presence) {
            desktop.shortcuts.setShortcutPresence(presence.number, presence.image, presence.ringing,
                                                  true);
        };
        // The link must exist before the callbacks below are set on it, and it takes over the
        // hooks, which are empty afterwards.
        desktop.presence = std::make_unique<PresenceLink>(*desktop.contacts, std::move(hooks));
        // The busy-lamp shortcuts share the contacts' buddies.
        PresenceLink& presence = *desktop.presence;
        presence.showShortcutPresence = [&desktop](const BuddyPresence& state) {
            // By call state the text names the other party of the call.
            const bool byCalls = settingsStore().blfMode == u"dialog";
            desktop.shortcuts.setShortcutPresence(state.address, state.image, state.ringing, false,
                                                  byCalls ? state.text : QString());
        };
        presence.shortcutWatches = [&desktop](const QString& address) {
            return desktop.shortcuts.watches(address);
        };
        desktop.shortcuts.subscribe = [](const QString& number) {
            tallux::subscribePresence(number);
        };
        // Subscribing goes straight to the engine, but unsubscribing goes through the link,
        // because a contact may use the same buddy. The link is looked up at the call and may be
        // gone by then.
        desktop.shortcuts.unsubscribe = [&desktop](const QString& number) {
            if (desktop.presence)
                desktop.presence->unsubscribePresence(number);
        };
        contactsPage = new ContactsPage(*desktop.contacts);
        // A double click on a contact during a call offers to transfer it there.
        contactsPage->transferTo = [&desktop](const QString& number, const QString&) {
            return openTransferOfCurrentCall(desktop, number);
        };
        desktop.window->setPage(MainWindow::ContactsTab, contactsPage);
        pages.contacts = contactsPage;
    }
    // Independent of the contacts: the log page is made even without them and then gets a null
    // contacts pointer.
    if (desktop.callLog) {
        auto* callLogPage = new CallLogPage(*desktop.callLog, desktop.contacts.get());
        // Holds its own copy of the QPointer, which becomes null when the contacts page is
        // deleted. Adding a contact then does nothing, as it does when that page was never made.
        callLogPage->addContact = [contactsPage](const Contact& contact) {
            if (contactsPage)
                contactsPage->openDialog(contact);
        };
        desktop.window->setPage(MainWindow::LogsTab, callLogPage);
        // The caller gets plain pointers for use, while the pages themselves were handed to the
        // window by setPage.
        pages.callLog = callLogPage;
    }
    return pages;
}

} // namespace tallux
