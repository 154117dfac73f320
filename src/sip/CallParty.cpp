// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallParty.h"

namespace tallux {

// Builds the texts for a remote party on top of partyNumber: logUri puts the scheme before it and
// the parameters after, and partyName uses it only when both names are empty.
QString partyNumber(const ParsedUri& remote) {
    return remote.user.isEmpty() ? remote.host : remote.user + u'@' + remote.host;
}

QString logUri(const ParsedUri& remote) {
    QString uri = QStringLiteral("sip:") + partyNumber(remote);
    return uri + remote.parameters;
}

QString partyName(const QString& known, const ParsedUri& remote) {
    if (!known.isEmpty())
        return known;
    return !remote.displayName.isEmpty() ? remote.displayName : partyNumber(remote);
}

} // namespace tallux
