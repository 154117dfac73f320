// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How a call's remote party is written into the call log and its tab.
// Window thread only.
#include "app/Address.h"

namespace tallux {

// "user@host", or the host alone when there is no user.
QString partyNumber(const ParsedUri& remote);
// The address the call log keeps: "sip:" with the number and parameters.
QString logUri(const ParsedUri& remote);
// The name the log shows: the call's name, else the party's own name or number.
QString partyName(const QString& known, const ParsedUri& remote);

} // namespace tallux
