// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SIP addresses and dialled numbers, both directions: a typed number becomes a
// SIP URI for the right account (dialing prefix, dial plan, domain,
// transport); URIs and identity headers become display names and numbers.
// Pure text functions; they read the settings store and the engine's account
// state. Window thread, except where noted.
#include <QString>

#include <optional>

namespace tallux {

struct AccountRecord;

struct ParsedUri {
    QString displayName; // without quotes, spaces and "<"; "unknown" becomes empty
    QString user;
    QString host;       // with port
    QString parameters; // from the first ";" or "?" after the host, separator included
    QString extra;      // from a "," in a host without parameters, comma included

    bool operator==(const ParsedUri&) const = default;
};

// What the address functions need to know of the running engine. The engine
// implements it; tests install a fake.
class EngineAccountState {
public:
    virtual ~EngineAccountState() = default;
    virtual bool engineRunning() const = 0;
    // Stack account ids, -1 when the account is not added.
    virtual int sipAccountId() const = 0;
    virtual int localAccountId() const = 0;
    virtual bool hasTcpTransport() const = 0;
    virtual bool hasTlsTransport() const = 0;
};
// Installs the state the functions below read (nullptr: no engine).
void setEngineAccountState(const EngineAccountState* state);

ParsedUri parseUri(const QString& text);
QString formatUri(const ParsedUri& uri);
QString buildUri(const QString& target, bool useLocalAccount = false,
                 const QString& domainOverride = {}, bool noTransport = false);
QString addTransportParameter(const QString& uri, const AccountRecord& account);

struct ChosenAccount {
    int accountId = -1; // stack account id
    QByteArray uri;     // UTF-8, for the stack
    bool local = false;
};
std::optional<ChosenAccount> chooseAccount(const QString& target);

struct PreparedCall {
    QString uri;        // bracketed SIP URI
    QString dtmfSuffix; // from the comma on, comma included; empty when none
};
PreparedCall prepareCall(const QString& number, bool skipRules = false);

// The dial plan of an account applied to a number; empty when no rule matches.
QString applyDialPlan(const QString& plan, const QString& number);
// Everything besides the number that prepareCall reads (dialing prefix, dial
// plan, domains, which accounts the engine has): while this text stays the
// same, a number is dialled the same way, so its result may be kept.
QString dialRulesState();

bool isPhoneNumber(const QString& text);
bool isIpv4Address(const QString& text);
QString hostWithoutPort(const QString& host);

// The identity from the first "P-Asserted-Identity" header or, when there is
// none, the first "Remote-Party-Id" header (nullopt: header absent); empty
// when the value holds no "@".
QString assertedIdentity(const std::optional<QString>& pAssertedIdentity,
                         const std::optional<QString>& remotePartyId);
// The remote party of a call: its remote-party text, with the user, host and
// display name of a stored identity taking precedence where non-empty.
ParsedUri remoteParty(const QString& remoteInfo, const QString& storedIdentity);
// A counted stack string, widened as UTF-8 or in the legacy code page.
QString fromStackString(const char* text, qsizetype length, bool utf8 = true);

} // namespace tallux
