// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/ContactsPresenceDisplay.h"

#include "app/Address.h"
#include "data/ContactsStore.h"
#include "data/DirectoryAnswer.h"

namespace tallux {

namespace {

// Writes a reported presence state into the matching contacts and takes it back when presence
// ends. Either way the contact is changed first and the list hook called after, so a row is
// redrawn from the new values; without a list only the contacts change. The info field doubles as
// the status text, so a reset empties it only while the image says a state is shown, and must
// check the image before setting it back.
void reset(Contact& contact) {
    if (contact.presenceImage != kPresenceNone)
        contact.info.clear();
    contact.presenceImage = kPresenceNone;
    contact.ringing = false;
}

} // namespace

QString contactPresenceAddress(const QString& number) {
    return prepareCall(number, true).uri;
}

int showContactPresence(ContactsStore& store, const QString& key, int image, bool ringing,
                        const QString& text, PresenceMatch match) {
    ContactsListHooks* list = store.listHooks();
    int matched = 0;
    // Contacts of one number share an address: it is made once per number.
    QString lastNumber;
    bool lastMatched = false;
    bool haveLast = false;
    for (const auto& contact : store.contacts()) {
        bool matches = false;
        if (match == PresenceMatch::Number) {
            // The presence flag plays no part here, unlike in the address match.
            matches = contact->number == key;
        } else if (contact->presence) {
            // The address is reused only for neighbours in the list with equal numbers. The
            // haveLast flag covers the first contact, whose number may be empty like the initial
            // lastNumber.
            if (!haveLast || contact->number != lastNumber) {
                lastNumber = contact->number;
                lastMatched = contactPresenceAddress(contact->number) == key;
                haveLast = true;
            }
            matches = lastMatched;
        }
        if (!matches)
            continue;
        ++matched;
        contact->ringing = ringing;
        contact->presenceImage = image;
        contact->info = text;
        if (list)
            list->contactChanged(*contact);
    }
    return matched;
}

void clearContactPresence(ContactsStore& store, Contact* contact) {
    ContactsListHooks* list = store.listHooks();
    if (list)
        list->clearFilter();
    auto clear = [list](Contact& one) {
        reset(one);
        if (list)
            list->contactChanged(one);
    };
    if (contact) {
        clear(*contact);
        return;
    }
    for (const auto& each : store.contacts())
        clear(*each);
}

} // namespace tallux
