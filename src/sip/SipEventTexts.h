#pragma once
// The texts of the SIP events besides calls, read as the peers send them:
// the message summary of a voicemail box, the DTMF relay body of an INFO,
// a CANCEL's Reason, and the target of a transfer as a tab shows it.
// Plain functions; any thread.
#include "app/Address.h"

#include <QChar>
#include <QString>

#include <optional>

namespace tallux {

// The first "Messages-Waiting" line (any case) of a message summary: true
// when its value is "yes" (any case); false when it says otherwise or is missing.
bool messagesWaitingIn(QStringView body);
// The "Signal" of an application/dtmf-relay body (the first character of its
// value), or nullopt when there is none.
std::optional<QChar> dtmfRelaySignal(QStringView body);
// The text="..." of a Reason header, or nullopt when it holds none.
std::optional<QString> reasonText(QStringView reason);
// A transfer target as shown: its user, with "@" and the domain when there is
// no SIP account or the domain is not the account's; the domain alone when
// there is no user.
QString transferTargetText(const ParsedUri& target, bool sipAccount, const QString& accountDomain);
// "Call Transfer: <status>", with " [Final]" for the last report (translated).
QString transferStatusText(const QString& status, bool final);

} // namespace tallux
