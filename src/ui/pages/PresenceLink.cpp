// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/pages/PresenceLink.h"

#include "data/ContactsPresenceDisplay.h"
#include "sip/Buddies.h"
#include "sip/EngineState.h"

namespace tallux {

PresenceLink::PresenceLink(ContactsStore& store, DirectoryHooks hooks)
    : m_store(store), m_directory(std::make_unique<RemoteDirectory>(store, std::move(hooks))) {
    m_store.setPresence(this);
    setPresenceUi(this);
}

PresenceLink::~PresenceLink() {
    setPresenceUi(nullptr);
    m_store.setPresence(nullptr);
}

void PresenceLink::subscribeAll() {
    for (const auto& contact : m_store.contacts())
        if (contact->presence)
            tallux::subscribePresence(contact->number);
}

void PresenceLink::unsubscribeAll() {
    deleteAllBuddies();
    clearContactPresence(m_store, nullptr);
    engineState().presenceActive = false;
}

void PresenceLink::subscribePresence(const QString& number) {
    tallux::subscribePresence(number);
}

void PresenceLink::unsubscribePresence(const QString& number) {
    tallux::unsubscribePresence(number, [this](const QString& address) {
        return m_store.findContactByNumber(address, true) != nullptr ||
               (shortcutWatches && shortcutWatches(address));
    });
}

void PresenceLink::clearPresence(Contact& contact) {
    clearContactPresence(m_store, &contact);
}

void PresenceLink::showBuddyPresence(const BuddyPresence& presence) {
    showContactPresence(m_store, presence.address, presence.image, presence.ringing, presence.text,
                        PresenceMatch::SipAddress);
    if (showShortcutPresence)
        showShortcutPresence(presence);
}

void PresenceLink::requestDirectory() {
    m_directory->requestDirectory(false);
}

} // namespace tallux
