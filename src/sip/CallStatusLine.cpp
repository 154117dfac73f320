// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallStatusLine.h"

#include "app/Translate.h"
#include "sip/Accounts.h"
#include "sip/CallData.h"
#include "sip/CallQuality.h"
#include "sip/CallTabs.h"
#include "sip/CallTimers.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"

namespace tallux {

namespace {

constexpr int kCallTimerMs = 1000;
// Quality scores (mean opinion) at or below which the icon warns.
constexpr double kPoorQuality = 2.0;
constexpr double kMediumQuality = 3.0;

} // namespace

// Hours appear only when there are some, and the leading part is not padded: 65 gives 1:05, 3725
// gives 1:02:05.
QString formatCallDuration(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 % 60;
    const int rest = seconds % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

StatusLine callStatusLine(int count, const ConnectedCall& call) {
    const QString connected = translate(QStringLiteral("Connected"));
    if (count >= 2)
        return {QStringLiteral("%1 (%2)").arg(connected).arg(count), kIconConnected};
    // Zero is a valid hold time, so only a negative value means not held. Held at 60 with a
    // duration of 95 shows 0:35 / 1:35.
    if (call.heldAtSeconds >= 0)
        return {QStringLiteral("%1 %2 / %3")
                    .arg(translate(QStringLiteral("Hold")),
                         formatCallDuration(call.durationSeconds - call.heldAtSeconds),
                         formatCallDuration(call.durationSeconds)),
                kIconHold};
    int icon = call.encrypted ? kIconConnectedEncrypted : kIconConnected;
    if (call.durationSeconds >= 1 && call.quality) {
        // Both limits are inclusive: 2.0 is poor, 3.0 still medium.
        if (*call.quality <= kPoorQuality)
            icon = call.encrypted ? kIconPoorQualityEncrypted : kIconPoorQuality;
        else if (*call.quality <= kMediumQuality)
            icon = call.encrypted ? kIconMediumQualityEncrypted : kIconMediumQuality;
    }
    return {QStringLiteral("%1 %2").arg(connected, formatCallDuration(call.durationSeconds)), icon};
}

std::optional<StatusLine> connectedCallsStatus() {
    if (!engineStarted)
        return std::nullopt;
    int count = 0;
    int single = -1;
    pjsua_call_info info{};
    CallTabs& tabs = callTabs();
    for (int i = 0; i < tabs.count(); ++i) {
        pjsua_call_info candidate;
        const int callId = tabs.at(i).callId;
        if (callId >= 0 && pjsua_call_get_info(callId, &candidate) == PJ_SUCCESS &&
            candidate.state == PJSIP_INV_STATE_CONFIRMED) {
            ++count;
            single = callId;
            info = candidate;
        }
    }
    if (count == 0)
        return std::nullopt;
    ConnectedCall call;
    if (count == 1) {
        // Rounded to the nearest second just as heldAtSeconds is, so that their difference stays
        // consistent.
        call.durationSeconds =
            int(info.connect_duration.sec + (info.connect_duration.msec >= 500 ? 1 : 0));
        if (CallData* data = callDataOf(single)) {
            {
                // The lock covers only these copies and is released before the quality estimate
                // runs.
                CallDataLock guard(data->lock);
                call.heldAtSeconds = data->heldAtSeconds;
                call.encrypted = data->allMediaEncrypted != 0;
            }
            if (call.heldAtSeconds < 0 && call.durationSeconds >= 1)
                call.quality = estimateCallQuality(*data);
        }
    }
    return callStatusLine(count, call);
}

void startCallTimer() {
    // Shows the line at once instead of a second later. It must precede the start, since it may
    // stop the timer.
    onCallTimer();
    callTimers().callTimer.start(kCallTimerMs);
}

void stopCallTimer() {
    callTimers().callTimer.stop();
}

void onCallTimer() {
    const std::optional<StatusLine> line = connectedCallsStatus();
    if (!line) {
        stopCallTimer();
        return;
    }
    engineUi().showStatus(line->text, line->icon);
}

} // namespace tallux
