// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The remote directory's request address and its answers: CSV (with its
// content type), JSON, and three XML shapes, read into contacts marked
// "directory" and a presence list; the refresh interval from the answer or
// its Cache-Control header; the delay before a retry. Pure functions, any
// thread.
#include "data/Contact.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tallux {

// Presence icon indexes of the contacts list: 0 is the blink frame, 1 to 7
// the states, and a starred contact shows its state plus 7.
enum PresenceImage : int {
    kPresenceBlink = 0,
    kPresenceUnknown = 1,
    kPresenceOffline = 2,
    kPresenceAway = 3,
    kPresenceOnline = 4,
    kPresenceOnThePhone = 5, // also ringing
    kPresenceBusy = 6,
    kPresenceNone = 7, // no presence information
    kPresenceStarredOffset = 7,
};

// One entry of the presence list a JSON answer may carry.
struct DirectoryPresence {
    QString number;
    int image = kPresenceUnknown;
    bool ringing = false;
    QString info;

    bool operator==(const DirectoryPresence&) const = default;
};

struct DirectoryAnswer {
    // A list of contacts was found (possibly empty): the directory contacts
    // no longer in it go.
    bool recognized = false;
    std::vector<ContactWithFields> contacts; // normalised, in answer order
    std::vector<DirectoryPresence> presence;
    int refresh = -1;          // seconds until the next download; -1 = not given
    std::optional<int> silent; // not 0: errors are not shown
};

// Reads a body that is not CSV: JSON, else XML. A JSON answer whose structure
// turns out wrong part-way keeps what was read before that point.
DirectoryAnswer parseDirectoryBody(const QByteArray& body);
DirectoryAnswer parseDirectoryJson(const QByteArray& body, bool* validJson = nullptr);
DirectoryAnswer parseDirectoryXml(const QByteArray& body);
// A CSV answer, read as a contacts CSV file (contacts not marked directory
// unless a "Directory" column says so). Recognized when the header names a
// number, phone or mobile column.
DirectoryAnswer parseDirectoryCsv(const QByteArray& body);
// Whether the answer's headers (CR LF separated) announce CSV.
bool isCsvAnswer(const QString& headers);

// The status word of a presence entry as an icon index; "ring" also rings.
int directoryPresenceImage(const QString& status, bool* ringing = nullptr);

// max-age of the Cache-Control header, clamped to 60 to 86400 seconds; -1
// when there is none or it is not above 0.
int cacheControlRefresh(const QString& headers);

// The request address: "%" escapes of `usersDirectory` are kept, each "*"
// becomes "%", up to three "%s" take the user name, the password and the SIP
// server (URL-encoded, so a password with "&" stays one value), then
// `expandPlaceholders` fills the braces, and "sequence=<n>" is appended to
// the query.
QString directoryAddress(const QString& usersDirectory, const QString& user,
                         const QString& password, const QString& server, int sequence,
                         const std::function<QString(const QString&)>& expandPlaceholders = {});
// The wait before the next try after `failures` requests in a row got no
// answer: failures cubed times 10 s, at most a day.
int directoryRetryDelayMs(int failures);

} // namespace tallux
