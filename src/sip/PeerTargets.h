// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where a peer may send this phone: the target of a REFER it sends (a
// transfer of the call) or the contact of a 3xx redirection. Through the SIP
// account a new call is answered with the user's credentials, so a peer
// could make the phone call any number at the user's cost: a target is
// followed only within the account's own domain, or, for a call of the
// local account, on the peer's own host.
#include <QString>

#include <optional>

#include <pjsip.h>

namespace tallux {

struct StackSettings;

// The parts of a target that decide where the request goes.
struct TargetAddress {
    QString scheme;     // "sip", "sips", "tel"...
    QString host;       // without brackets
    int port = 0;       // 0: none given
    bool maddr = false; // an maddr parameter sends the request elsewhere

    bool operator==(const TargetAddress&) const = default;
};

struct TargetRule {
    bool sipAccount = false; // the call is the SIP account's
    QString domain;          // the account's domain, "host[:port]"
    bool tls = false;        // the account's transport is TLS (default port 5061)
    QString peerHost;        // the local account's peer
};

// Whether a target may be followed under the rule.
bool targetAllowed(const TargetAddress& target, const TargetRule& rule);

// The target of a stack URI, or of a text parsed as the stack parses the
// REFER's Refer-To; nullopt when it is none. Stack threads.
std::optional<TargetAddress> targetAddressOf(const pjsip_uri* uri);
std::optional<TargetAddress> parseTargetAddress(const QString& text);

// The rule for a call: its account decides. `peer` is the peer's address
// (the remote contact of a confirmed call, the address called for a redirect).
TargetRule targetRuleFor(int accountId, const QString& peer, const StackSettings& settings);

} // namespace tallux
