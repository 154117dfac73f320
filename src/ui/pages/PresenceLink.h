// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the contacts meet SIP presence and the remote directory: the store's
// presence calls go to the stack's buddies, the buddies' states and the
// directory's presence list to the contacts, and the engine's "directory is
// due" to the directory. Window thread only.
#include "data/ContactsStore.h"
#include "data/RemoteDirectory.h"
#include "sip/PresenceUi.h"

#include <functional>
#include <memory>

namespace tallux {

class PresenceLink final : public ContactsPresence, public PresenceUi {
public:
    // Installs itself as the store's presence and as the engine's PresenceUi.
    PresenceLink(ContactsStore& store, DirectoryHooks hooks);
    ~PresenceLink() override;

    RemoteDirectory& directory() { return *m_directory; }

    // The busy-lamp shortcuts take the same states and keep the addresses they
    // watch subscribed (empty until they exist).
    std::function<void(const BuddyPresence&)> showShortcutPresence;
    std::function<bool(const QString& address)> shortcutWatches;

    // Every contact with presence on is subscribed, in the store's order.
    void subscribeAll();
    // Every buddy goes and every contact's presence display is reset.
    void unsubscribeAll();

    // ContactsPresence
    void subscribePresence(const QString& number) override;
    void unsubscribePresence(const QString& number) override;
    void clearPresence(Contact& contact) override;
    // PresenceUi
    void showBuddyPresence(const BuddyPresence& presence) override;
    void requestDirectory() override;

private:
    ContactsStore& m_store;
    std::unique_ptr<RemoteDirectory> m_directory;
};

} // namespace tallux
