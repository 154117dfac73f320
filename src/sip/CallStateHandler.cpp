// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallState.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "platform/KeepAwake.h"
#include "sip/Accounts.h"
#include "sip/AnswerCall.h"
#include "sip/CallParty.h"
#include "sip/CallQueries.h"
#include "sip/CallStatusLine.h"
#include "sip/CallTabs.h"
#include "sip/CallTimers.h"
#include "sip/CallUi.h"
#include "sip/Conference.h"
#include "sip/Dtmf.h"
#include "sip/EngineUi.h"
#include "sip/EventActions.h"
#include "sip/Ringback.h"

namespace tallux {

namespace {

// The fields of a call's record the handler needs, copied with the lock
// held and used without it: a stack thread holding the stack's own lock may
// be waiting for the record, and the handler's stack calls would wait for it.
struct CallSnapshot {
    QString assertedIdentity;
    QString displayName;
    QString dtmfQueue;
    bool answerNow = false;
    int durationSeconds = -1;
};

KeepAwake& keepAwake() {
    static KeepAwake lock;
    return lock;
}

QString stateText(const CallInfo& info) {
    switch (info.state) {
    case PJSIP_INV_STATE_CALLING:
        return translate(QStringLiteral("Calling")) + QStringLiteral("...");
    case PJSIP_INV_STATE_INCOMING:
        return translate(QStringLiteral("Incoming Call"));
    case PJSIP_INV_STATE_EARLY:
        return translate(info.lastStatusText);
    case PJSIP_INV_STATE_CONNECTING:
        return translate(QStringLiteral("Connecting")) + QStringLiteral("...");
    case PJSIP_INV_STATE_CONFIRMED:
        return translate(QStringLiteral("Connected"));
    default:
        return {};
    }
}

bool anyActiveCall() {
    bool active = false;
    forEachCall([&](const pjsua_call_info& info) {
        active = info.state != PJSIP_INV_STATE_DISCONNECTED && !isRingingIncoming(info);
        return !active;
    });
    return active;
}

// Headset lamps and the keep-awake lock follow the calls.
void followActiveCalls() {
    const bool active = anyActiveCall();
    if (settingsStore().headsetSupport)
        callUi().setHeadsetIndicators(callUi().incomingWindowCount() > 0, active);
    keepAwake().setActive(active);
}

CallFacts factsOf(const CallInfo& info, const CallSnapshot& data) {
    CallFacts facts;
    facts.durationSeconds = data.durationSeconds;
    facts.assertedIdentity = data.assertedIdentity;
    facts.sipCallId = info.callId;
    facts.direction = info.incoming() ? QStringLiteral("incoming") : QStringLiteral("outgoing");
    return facts;
}

// The call's tab, created for a live call; a ringing call from a party whose
// tab already holds another call is refused busy.
CallTab* tabForReport(const CallInfo& info, const CallSnapshot& data, const ParsedUri& remote) {
    CallTabs& tabs = callTabs();
    if (CallTab* tab = tabs.forCall(info.id))
        return tab;
    const QString key = tabNumberKey(remote.user, remote.host);
    CallTab* tab = tabs.find(key);
    if (tab && tab->callId >= 0 && tab->callId != info.id) {
        pjsua_call_info held;
        if (pjsua_call_get_info(tab->callId, &held) == PJ_SUCCESS &&
            held.state != PJSIP_INV_STATE_DISCONNECTED) {
            if (info.incoming() &&
                (info.state == PJSIP_INV_STATE_INCOMING || info.state == PJSIP_INV_STATE_EARLY))
                answerCall(info.id, -486);
            return nullptr;
        }
    }
    if (info.state == PJSIP_INV_STATE_DISCONNECTED)
        return tab;
    if (!tab)
        tab = &tabs.addFor(remote, data.displayName, false);
    if (!data.displayName.isEmpty())
        tab->name = data.displayName;
    tab->callId = info.id;
    tab->sipCallId = info.callId;
    tab->incoming = info.incoming();
    tab->connected = false;
    tab->state = info.mediaStatus;
    return tab;
}

CallSnapshot snapshotOf(CallData& record) {
    CallDataLock guard(record.lock);
    return {record.assertedIdentity, record.displayName, record.dtmfQueue, record.answerNow,
            record.durationSeconds};
}

// The event actions, the call timer and the queued digits of a state.
void runStateActions(const CallInfo& info, const ParsedUri& remote, const CallSnapshot& data) {
    if (info.state == PJSIP_INV_STATE_CALLING && !settingsStore().cmdOutgoingCall.isEmpty())
        runOutgoingCallCommand(remote, factsOf(info, data));
    if (info.state != PJSIP_INV_STATE_CONFIRMED)
        return;
    runCallConfirmedCommands(remote.user, info.incoming(), info.remoteVideoCount != 0);
    startCallTimer();
    if (!data.dtmfQueue.isEmpty())
        startDtmfQueue(info.id);
}

// Selects the call's tab as the state asks and shows the call window,
// brought forward unless the call only rings, ended or was answered quietly.
void showInCallWindow(CallTab& tab, const CallInfo& info, const CallSnapshot& data) {
    const SettingsStore& store = settingsStore();
    const int state = info.state;
    const bool disconnected = state == PJSIP_INV_STATE_DISCONNECTED;
    const bool select = state == PJSIP_INV_STATE_CONNECTING || state == PJSIP_INV_STATE_CONFIRMED ||
                        (store.singleMode && !info.incoming() && !disconnected);
    if (select)
        callTabs().select(tab);
    const bool quiet = state == PJSIP_INV_STATE_INCOMING || state == PJSIP_INV_STATE_EARLY ||
                       disconnected || (data.answerNow && !store.bringToFrontOnIncoming);
    callUi().callTabsChanged();
    if (!store.singleMode)
        callUi().showCallWindow(!quiet);
}

// The call log row of a state: missed for an incoming call refused busy,
// else incoming or outgoing while the call lives (its end is finishCall's).
void logCallState(CallTab* tab, const CallInfo& info, const ParsedUri& remote,
                  const CallSnapshot& data) {
    const bool disconnected = info.state == PJSIP_INV_STATE_DISCONNECTED;
    const bool refusedBusy = disconnected && info.incoming() && info.lastStatus == 486;
    if (tab && disconnected) {
        tab->state = kTabEnded;
    }
    if (refusedBusy) {
        callUi().recordCall(logUri(remote), partyName(tab ? tab->name : data.displayName, remote),
                            CallType::Missed, info.callId);
    } else if (tab && !disconnected) {
        callUi().recordCall(logUri(remote), partyName(tab->name, remote),
                            info.incoming() ? CallType::Incoming : CallType::Outgoing, info.callId);
    }
}

// An incoming call that no longer rings closes its window; the ring tone
// stops with the last one (a call that had been connected stopped it already).
void stopRinging(const CallInfo& info) {
    if (!info.incoming() || info.state == PJSIP_INV_STATE_INCOMING ||
        info.state == PJSIP_INV_STATE_EARLY)
        return;
    callUi().closeIncomingWindow(info.id);
    const bool connectedBefore = info.connectSeconds > 0 || info.connectMilliseconds > 0;
    if (callUi().incomingWindowCount() == 0 &&
        !(info.state == PJSIP_INV_STATE_DISCONNECTED && connectedBefore))
        callUi().stopRingTone();
}

} // namespace

void onCallState(const CallReport& report) {
    if (!report.data)
        return; // a record only handed over to be freed
    const CallInfo& info = report.info;
    const CallSnapshot data = snapshotOf(*report.data);
    const SettingsStore& store = settingsStore();
    const ParsedUri remote = remoteParty(info.remoteInfo, data.assertedIdentity);
    const int state = info.state;
    const bool confirmed = state == PJSIP_INV_STATE_CONFIRMED;
    const bool disconnected = state == PJSIP_INV_STATE_DISCONNECTED;
    const int icon = info.incoming() ? kIconIncomingCall : kIconOutgoingCall;

    if (state == PJSIP_INV_STATE_CONNECTING || confirmed)
        callTimers().killPending();
    const QString text = stateText(info);
    runStateActions(info, remote, data);
    if (!store.singleMode && !confirmed && !disconnected)
        engineUi().showStatus(text, icon);
    updateRingback(info);

    CallTab* tab = tabForReport(info, data, remote);
    if (tab && confirmed)
        tab->connected = true;
    if (tab)
        showInCallWindow(*tab, info, data);
    if (confirmed && !store.singleMode && store.AC)
        mergeAll();
    if (disconnected && info.incoming() && info.connectSeconds == 0 &&
        info.connectMilliseconds == 0 && info.lastStatus != 486)
        callUi().setMissedCallMark();
    logCallState(tab, info, remote, data);

    if (store.singleMode && !disconnected) {
        if (!confirmed)
            engineUi().showStatus(text, icon);
        callUi().switchToDialPad();
        callUi().refreshDialPad();
    }
    if (disconnected) {
        finishCall(info, *report.data);
    } else if (tab && !text.isEmpty()) {
        CallTabs::addStatusLine(*tab, text);
        callUi().callTabsChanged();
    }
    stopRinging(info);
    followActiveCalls();
}

} // namespace tallux
