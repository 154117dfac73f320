// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Placeholders in braces in the texts of event actions ("{username}",
// "{number}", ...), replaced with account and call data. Values that may
// hold any character are URL-encoded (UTF-8, see urlEncode). Pure text
// functions; any thread, as long as the settings do not change meanwhile.
#include "app/Address.h"
#include "app/SettingsStore.h"

#include <QString>

namespace tallux {

// What the call placeholders and the call events need to know of a call,
// copied by the call handling from the call's CallData and, where it has one,
// the stack's call information.
struct CallFacts {
    // From CallData.
    int durationSeconds = -1; // rounded connected duration; -1 until the call has ended
    QString assertedIdentity; // P-Asserted-Identity or Remote-Party-Id of an incoming call
    // From the stack's call information; left empty when there is none.
    QString sipCallId; // the Call-ID header
    QString direction; // "incoming" or "outgoing"
};

// {time} {version} {label} {server} (host without port) {domain} {username}
// {password} {md5_password}, in this order; without an active SIP account the
// server is "localhost" and the account values are empty.
QString expandGeneralPlaceholders(const QString& text,
                                  const SettingsStore& store = settingsStore());

// {server} (as stored, with its port) {extension} {password} {md5_password}
// {duration} {time} {callid} {direction} {callerid} {user} {number} {domain}
// {name}, in this order. `remote` is the remote party's address; without it
// the last five stay in the text, except {callerid} when the call has an
// asserted identity. `call` is null when the caller has no call record.
QString expandCallPlaceholders(const QString& text, const ParsedUri* remote,
                               const CallFacts* call = nullptr,
                               const SettingsStore& store = settingsStore());

} // namespace tallux
