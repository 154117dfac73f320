// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SIP presence through the stack's buddies: one buddy per presence address
// (a number as dialled without the dialling rules), shared by every contact
// and busy-lamp button that watches it; its user data is that address. A
// buddy's reported state becomes a presence icon, a ringing flag and a status
// text for PresenceUi. Window thread only, except where noted.
#include "sip/DialogInfo.h"
#include "sip/PresenceUi.h"

#include <pjsua-lib/pjsua.h>

#include <QByteArrayView>
#include <QStringList>

#include <functional>

namespace tallux {

// What a presence document says the person is doing.
enum class BuddyActivity { Other, OnThePhone, Away, Busy };

// The activity among the document's RPID activities ("on-the-phone", "away",
// "busy"); Other when it names none of them or has none. Any thread.
BuddyActivity presenceDocumentActivity(QByteArrayView document);

// The icon index for a buddy's state: online by activity (on the phone 5,
// away 3, busy 6, else 4), where a status text "On the phone" also means 5
// and one beginning with "Ring" means 5 and ringing; offline 2; unknown 1.
int buddyPresenceImage(pjsua_buddy_status status, BuddyActivity activity, const QString& text,
                       bool* ringing = nullptr);

// The address a number's presence is subscribed for.
QString presenceAddress(const QString& number);

// While presence is active and the stack runs: shows the state of the
// number's buddy again when it exists, else adds one that subscribes. A
// failure (an address of 901 bytes or more, not a SIP address, a full buddy
// table) is told in a tray balloon, once for a burst of them (the contacts
// subscribed one after another); no account for the address says nothing.
void subscribePresence(const QString& number);
// Deletes the number's buddy unless `stillWatched` says something else still
// watches its address.
void unsubscribePresence(const QString& number,
                         const std::function<bool(const QString& address)>& stillWatched);
// Deletes every buddy, while presence is active and the stack runs.
void deleteAllBuddies();
// UM_ON_BUDDY_STATE: the buddy's state to PresenceUi.
void showBuddyState(int buddyId);
// The presence addresses of the buddies the stack holds.
QStringList buddyAddresses();

// on_buddy_evsub_state: notes the activity of a received presence document,
// which the stack does not keep. Stack thread.
void noteBuddyDocument(pjsua_buddy_id buddyId, pjsip_evsub* subscription, pjsip_event* event);

// With the setting blfMode "dialog", buddies watch the call states of their
// address (the dialog event package) instead of its presence.
// on_buddy_evsub_dlg_event_state: notes the dialogs of a received
// dialog-info document (every dialog, where the stack keeps one). Stack thread.
void noteBuddyDialogs(pjsua_buddy_id buddyId, pjsip_evsub* subscription, pjsip_event* event);
// The ringing dialog a pickup of the address takes over, when its server
// named the call's identifiers.
std::optional<DialogEntry> ringingDialogOf(const QString& address);
// The lamp of dialogs as the contacts and buttons show it: idle online (4),
// ringing (5, ringing) or busy (5) with the other party as its text; an
// ended or refused subscription unknown (1). Any thread.
BuddyPresence dialogPresence(const std::vector<DialogEntry>& dialogs, bool subscriptionEnded);

} // namespace tallux
