// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallState.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/Accounts.h"
#include "sip/CallParty.h"
#include "sip/CallTabs.h"
#include "sip/CallTimers.h"
#include "sip/CallUi.h"
#include "sip/Conference.h"
#include "sip/Dtmf.h"
#include "sip/DurationLimit.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/EventActions.h"

namespace tallux {

// Closes a call for the user: callEndText turns the final status into a text, and finishCall uses
// it for the tab, the call log and the balloon. finishCall first finds the tab and unlinks it from
// the call, then logs an unanswered incoming call, then stops the timers, recording and tones that
// belong to the call. The display and the call-ended command come after that. In single mode the
// tab is removed last, because the steps before still use it.
QString callEndText(const CallInfo& info, const QString& endReason, bool* answeredElsewhere) {
    *answeredElsewhere = false;
    const int status = info.lastStatus;
    if (info.state != PJSIP_INV_STATE_DISCONNECTED || status == 200)
        return translate(QStringLiteral("Call Ended"));
    if (status == 404)
        return translate(QStringLiteral("Incorrect dialing or non-existent number"));
    if (status == 487) {
        if (endReason.isEmpty())
            return translate(QStringLiteral("Canceled"));
        *answeredElsewhere = endReason == QLatin1String("Call completed elsewhere");
        return endReason;
    }
    const QString& text = info.lastStatusText;
    if (text.contains(QLatin1String("(PJ_ERESOLVE)")))
        return translate(QStringLiteral("Cannot get IP address of the called host"));
    if (text.contains(QLatin1String("(WSAECONNREFUSED)")))
        return translate(QStringLiteral("Connection refused"));
    if (text.contains(QLatin1String("(WSAETIMEDOUT)")))
        return translate(QStringLiteral("Connection timed out"));
    if (info.accountId != engineState().localAccountId && status >= 500 && status <= 599)
        return translate(QStringLiteral("Server Failure: %d %s"))
            .replace(QLatin1String("%d"), QString::number(status))
            .replace(QLatin1String("%s"), translate(text));
    return text;
}

void finishCall(const CallInfo& info, CallData& data) {
    // The record was detached from its call: no other thread reaches it.
    const SettingsStore& store = settingsStore();
    const ParsedUri remote = remoteParty(info.remoteInfo, data.assertedIdentity);
    bool answeredElsewhere = false;
    QString text = callEndText(info, data.endReason, &answeredElsewhere);

    CallTab* tab = callTabs().forCall(info.id);
    if (!tab && info.role == PJSIP_ROLE_UAC) // failed before its tab knew the call
        tab = callTabs().find(tabNumberKey(remote.user, remote.host));
    if (tab) {
        // The call's id can be given to a new call, so the tab must stop pointing to it.
        tab->callId = -1;
        if (tab == callTabs().current())
            callUi().closeTransferDialog();
    }

    // Both parts must be zero: a call connected for 0 s and 300 ms was answered and is not logged
    // as missed.
    const bool neverConnected = info.connectSeconds == 0 && info.connectMilliseconds == 0;
    if (info.incoming() && neverConnected && !data.rejected) {
        callUi().recordCall(logUri(remote), partyName(tab ? tab->name : data.displayName, remote),
                            answeredElsewhere ? CallType::AnsweredElsewhere : CallType::Missed,
                            info.callId);
        // Declining here wins over the other texts. "Missed Call" is used just when callEndText
        // returned an empty text, so a cancelled call keeps "Canceled".
        if (data.hungUpLocally)
            text = translate(QStringLiteral("Declined"));
        else if (answeredElsewhere)
            text = translate(QStringLiteral("Answered Elsewhere"));
        else if (text.isEmpty())
            text = translate(QStringLiteral("Missed Call"));
    }

    data.durationSeconds = info.roundedDuration();
    callUi().setCallEnd(data.durationSeconds, text, info.callId);

    // A state other than disconnected, or a final 200, counts as a conversation that took place; a
    // refused or cancelled call ends without the hangup sound.
    const bool established = info.state != PJSIP_INV_STATE_DISCONNECTED || info.lastStatus == 200;
    if (tab) {
        callTimers().killPending();
        leaveConference(info.id, &data, false);
        callUi().stopRecording(data);
        cancelDurationTimer(data);
        destroyToneGenerator(data);
        callTimers().stopDtmfQueue(info.id);
        if (store.localDTMF && established)
            callUi().playSound(kHangupSound, true);
        CallTabs::addStatusLine(*tab, text);
    } else {
        // The timer and the tone generator belong to the record, so they are released even without
        // a tab.
        cancelDurationTimer(data);
        destroyToneGenerator(data);
    }
    callUi().refreshDialPad();
    // The line shows the account's state again, unless other calls are connected.
    setStatus({}, kIconNeutral, false);
    callUi().callTabsChanged();

    // A normal end (200) and a cancelled call (487) show no balloon. For incoming calls the busy
    // and decline codes are left out too: 486 on an outgoing call is shown, on an incoming one it
    // is not.
    if (store.singleMode && info.lastStatus != 200 && info.lastStatus != 487 &&
        !(info.incoming() &&
          (info.lastStatus == 486 || info.lastStatus == 600 || info.lastStatus == 603)))
        engineUi().showTrayBalloon(data.displayName.isEmpty() ? remote.user : data.displayName,
                                   text, false);
    runCallEndedCommand(remote.user, info.lastStatus);

    if (store.singleMode && tab) {
        // Tabs are removed by index, so this one is looked up by its address.
        for (int i = 0; i < callTabs().count(); ++i)
            if (&callTabs().at(i) == tab)
                callTabs().remove(i);
        callUi().callTabsChanged();
    }
}

} // namespace tallux
