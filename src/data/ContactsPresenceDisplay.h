// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the contacts show of presence: a state reported for an address (SIP
// presence) or a number (the directory's presence list) becomes the icon,
// the ringing flag and the status text of the matching contacts, and the
// display is reset when presence ends. The rows follow through the store's
// list hooks. Window thread only.
#include <QString>

namespace tallux {

class ContactsStore;
struct Contact;

enum class PresenceMatch {
    SipAddress, // contacts with presence on whose presence address equals the key
    Number,     // every contact whose number equals the key
};

// Gives the matching contacts the image (1 to 7), the ringing flag and the
// status text. Returns how many matched.
int showContactPresence(ContactsStore& store, const QString& key, int image, bool ringing,
                        const QString& text, PresenceMatch match);

// Resets the display of one contact, or of every contact when `contact` is
// null: the status text goes when a state was shown, the icon becomes "no
// presence" and the contact stops ringing. The list's filter is cleared
// first, so that every contact has a row.
void clearContactPresence(ContactsStore& store, Contact* contact);

// The SIP address whose presence a number is subscribed for (the number as
// dialled with no dialling rules, without a DTMF suffix).
QString contactPresenceAddress(const QString& number);

} // namespace tallux
