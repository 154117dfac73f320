// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the engine asks of the contacts' presence and the remote directory:
// a buddy's new state to show, and the moment the directory is due. The
// windows implement it; tests record the calls. Before they exist a silent
// stand-in answers. Window thread only.
#include <QString>

namespace tallux {

// A buddy's state as the contacts and the busy-lamp buttons show it.
struct BuddyPresence {
    QString address; // the presence address the buddy was made for
    int image = 7;   // presence icon index, 1 to 7
    bool ringing = false;
    QString text; // the status text (untranslated)

    bool operator==(const BuddyPresence&) const = default;
};

class PresenceUi {
public:
    virtual ~PresenceUi() = default;
    // The buddy of `presence.address` reported a state (or an existing
    // buddy's state is shown again for a new watcher).
    virtual void showBuddyPresence(const BuddyPresence& presence) = 0;
    // The remote directory is due: the stack has started (an address that
    // needs no account), or the account registered (one that does).
    virtual void requestDirectory() = 0;
};

// Installs the windows' side (nullptr: the silent stand-in).
void setPresenceUi(PresenceUi* ui);
PresenceUi& presenceUi();

// The directory address needs the registered account: it holds "%s" or "{".
bool directoryWaitsForAccount(const QString& usersDirectory);

} // namespace tallux
