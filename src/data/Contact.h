// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One contact of the contact list, and a contact as an import or the remote
// directory delivers it, with the names of the fields its source supplied.
#include <QString>
#include <QStringList>

#include <array>

namespace tallux {

struct Contact {
    QString name;
    QString number; // the key for duplicates and look-ups
    QString firstname;
    QString lastname;
    QString phone;
    QString mobile;
    QString email;
    QString address;
    QString city;
    QString state;
    QString zip;
    QString comment;
    QString id; // given by an external source; empty for contacts made by hand
    QString organization;
    QString homephone; // the home number; phone is the work number
    bool presence = false;
    bool starred = false;
    bool directory = false; // replaced or removed by the next directory refresh
    QString info;           // for contacts with presence: the last presence status
    // Not stored:
    bool ringing = false;
    int presenceImage = 0; // 1 to 7; 7 = no presence known; adding sets 7

    bool operator==(const Contact&) const = default;
};

struct ContactWithFields : Contact {
    QStringList fieldNames; // the stored field names the source supplied
    bool matched = false;   // used by a merge
};

// The 15 stored texts, in file order, with their field names.
struct ContactText {
    const char* field;
    QString Contact::*member;
};
inline constexpr std::array<ContactText, 15> kContactTexts = {{
    {"name", &Contact::name},
    {"number", &Contact::number},
    {"firstname", &Contact::firstname},
    {"lastname", &Contact::lastname},
    {"phone", &Contact::phone},
    {"mobile", &Contact::mobile},
    {"email", &Contact::email},
    {"address", &Contact::address},
    {"city", &Contact::city},
    {"state", &Contact::state},
    {"zip", &Contact::zip},
    {"comment", &Contact::comment},
    {"id", &Contact::id},
    {"organization", &Contact::organization},
    {"homephone", &Contact::homephone},
}};
// The texts from this index on came later: files of older versions lack them.
inline constexpr size_t kFirstLaterText = 13;

// Fills a missing number from phone, else mobile, and a missing name from the
// first and last names (just one of them when they are equal), else the
// number. False when the contact has no number, phone or mobile at all.
bool normalizeContact(Contact& contact);

} // namespace tallux
