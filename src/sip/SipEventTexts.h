// SPDX-License-Identifier: GPL-2.0-or-later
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

// A voicemail box's counts of voice messages.
struct VoiceMessages {
    int newCount = 0;
    int oldCount = 0;
    int urgentNew = 0;
    int urgentOld = 0;

    bool operator==(const VoiceMessages&) const = default;
};

// What a message summary says.
struct MessageSummary {
    bool waiting = false;               // "Messages-Waiting: yes"
    std::optional<VoiceMessages> voice; // its "Voice-Message" line, when readable

    bool operator==(const MessageSummary&) const = default;
};

// The first "Messages-Waiting" line (any case) of a message summary decides
// `waiting`: true when its value is "yes" (any case), false when it says
// otherwise or is missing. The first "Voice-Message" line that reads gives
// the counts.
MessageSummary messageSummaryIn(QStringView body);
// "new/old" with an optional "(urgent-new/urgent-old)", spaces allowed around
// each part; nullopt when anything else is there or a count does not fit.
std::optional<VoiceMessages> voiceMessagesIn(QStringView value);
// "2 new, 5 old", with ", 1 urgent" when urgent messages are new (translated).
QString voiceMessagesText(const VoiceMessages& voice);
// The counts as the tooltips show them: "2 new, 5 old" when the summary
// counts voice messages, "Messages Waiting" when it only says that they wait,
// empty otherwise (translated).
QString messageSummaryText(const MessageSummary& summary);
// The count of new voice messages while messages wait; 0 otherwise.
int newVoiceMessages(const MessageSummary& summary);
// The count of new messages grew: the summary now says that more wait than
// before (a wait without counts counts as one).
bool newMessagesRose(const MessageSummary& before, const MessageSummary& now);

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
