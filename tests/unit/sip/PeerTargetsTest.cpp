// SPDX-License-Identifier: GPL-2.0-or-later
// Where a peer's REFER or 3xx may send the phone: the SIP account's own
// domain (its port, or the transport's default), or the local account's
// peer host; never another scheme, host, port or an maddr elsewhere.
#include "sip/PeerTargets.h"

#include <gtest/gtest.h>

using namespace tallux;

// Checks targetAllowed with one table of targets, each paired with the rule it is judged by. A
// rule is either an account's domain, where host and port must both fit, or a local peer's host,
// where the port is free. A rule with neither a domain nor a peer allows nothing.
TEST(PeerTargets, FollowedOnlyWithinTheAccountDomainOrThePeerHost) {
    // The fields are: is it a SIP account, its domain, does it use TLS, and the local peer's
    // address.
    const TargetRule account{true, QStringLiteral("pbx.example.org"), false, {}};
    // A port in the domain replaces the default: 5070 is then allowed and 5060 refused.
    const TargetRule accountWithPort{true, QStringLiteral("pbx.example.org:5070"), false, {}};
    const TargetRule accountTls{true, QStringLiteral("pbx.example.org"), true, {}};
    // The peer's port does not bind the target: 5099 is allowed although the peer is at 5062.
    const TargetRule local{false, {}, false, QStringLiteral("192.0.2.5:5062")};
    // The peer is written with brackets and port but the target's host without, so the address has
    // to be taken out before comparing.
    const TargetRule localV6{false, {}, false, QStringLiteral("[2001:db8::1]:5060")};
    const TargetRule noDomain{true, {}, false, {}};
    // Port 0 stands for a target that names no port. The final false says that it has no maddr
    // leading elsewhere.
    const auto sip = [](const char* host, int port = 0) {
        return TargetAddress{QStringLiteral("sip"), QString::fromLatin1(host), port, false};
    };
    const struct Case {
        const char* name;
        TargetAddress target;
        TargetRule rule;
        // The sips case passes with 5061 although its account does not use TLS, so the target's
        // scheme counts towards the default port too.
        bool allowed;
    } cases[] = {
        {"the account's domain", sip("pbx.example.org"), account, true},
        {"its domain in other letters", sip("PBX.Example.ORG"), account, true},
        {"its default port", sip("pbx.example.org", 5060), account, true},
        {"another port of its host", sip("pbx.example.org", 5099), account, false},
        {"the domain's own port", sip("pbx.example.org", 5070), accountWithPort, true},
        {"the default port when the domain names one", sip("pbx.example.org", 5060),
         accountWithPort, false},
        {"TLS's default port", sip("pbx.example.org", 5061), accountTls, true},
        {"another host", sip("toll.example.net"), account, false},
        {"a host that ends like the domain", sip("evilpbx.example.org"), account, false},
        {"an address instead of the domain", sip("203.0.113.9"), account, false},
        {"an account without a domain", sip("pbx.example.org"), noDomain, false},
        {"sips in the domain",
         {QStringLiteral("sips"), QStringLiteral("pbx.example.org"), 5061, false},
         account,
         true},
        {"a tel: number", {QStringLiteral("tel"), {}, 0, false}, account, false},
        {"maddr to elsewhere",
         {QStringLiteral("sip"), QStringLiteral("pbx.example.org"), 0, true},
         account,
         false},
        {"the local peer's host, any port", sip("192.0.2.5", 5099), local, true},
        {"another local host", sip("192.0.2.6"), local, false},
        {"the local peer over IPv6", sip("2001:db8::1"), localV6, true},
        {"a local peer unknown", sip("192.0.2.5"), TargetRule{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(targetAllowed(c.target, c.rule), c.allowed) << c.name;
}
