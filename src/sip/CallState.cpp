/*
 * Follows each call from its first state to its end and carries the changes to the window. The two
 * stack callbacks read the call's information, update its record and post a report; onCallState
 * and onCallMediaState then apply the report to tabs, log, sounds and status line, and finishCall
 * closes an ended call. A record stays attached to its call until the disconnected state, when it
 * is detached and travels with the last report, which owns it. Locks on a record are short and are
 * released before the stack is called, since the stack's lock comes first.
 */
#include "sip/CallState.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "platform/KeepAwake.h"
#include "sip/Accounts.h"
#include "sip/Address.h"
#include "sip/AnonymousFrom.h"
#include "sip/CallOperations.h"
#include "sip/CallStatusLine.h"
#include "sip/CallTabs.h"
#include "sip/CallTimers.h"
#include "sip/CallUi.h"
#include "sip/Dtmf.h"
#include "sip/EngineEvents.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/EventActions.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace tallux {

namespace {

std::vector<int> g_ringback; // outgoing calls that hear the local ringback

// One lock for the whole program, made on first use, so each report switches the same object.
KeepAwake& keepAwake() {
    static KeepAwake lock;
    return lock;
}

// Gives nullopt when the stack no longer knows the call, which lets the callback drop a late
// report.
std::optional<CallInfo> readInfo(pjsua_call_id callId) {
    pjsua_call_info info;
    if (pjsua_call_get_info(callId, &info) != PJ_SUCCESS)
        return std::nullopt;
    return CallInfo::fromStack(info);
}

// User 100 at host pbx gives "100@pbx"; without a user the result is "pbx", with no stray "@".
QString partyNumber(const ParsedUri& remote) {
    return remote.user.isEmpty() ? remote.host : remote.user + u'@' + remote.host;
}

QString logUri(const ParsedUri& remote) {
    QString uri = QStringLiteral("sip:") + partyNumber(remote);
    // No separator is added, so the parameters must bring their own leading semicolon, as in
    // ";transport=tcp".
    return uri + remote.parameters;
}

// The name the log shows: the call's name, else the party's own name or user.
QString partyName(const QString& known, const ParsedUri& remote) {
    if (!known.isEmpty())
        return known;
    return !remote.displayName.isEmpty() ? remote.displayName : partyNumber(remote);
}

QString stateText(const CallInfo& info) {
    switch (info.state) {
    case PJSIP_INV_STATE_CALLING:
        return translate(QStringLiteral("Calling")) + QStringLiteral("...");
    case PJSIP_INV_STATE_INCOMING:
        return translate(QStringLiteral("Incoming Call"));
    case PJSIP_INV_STATE_EARLY:
        // The early state shows the text the other side sent with its status, for example
        // "Ringing" for a 180.
        return translate(info.lastStatusText);
    case PJSIP_INV_STATE_CONNECTING:
        return translate(QStringLiteral("Connecting")) + QStringLiteral("...");
    case PJSIP_INV_STATE_CONFIRMED:
        return translate(QStringLiteral("Connected"));
    default:
        // The empty text of a disconnected call matters: onCallState adds no status line for it,
        // and finishCall writes the closing line instead.
        return {};
    }
}

// The account uses TLS for SIP: a TLS transport exists and its contact says so.
bool accountUsesTls(int accountId) {
    if (engineState().tlsTransportId < 0)
        return false;
    pjsua_acc_info info;
    if (pjsua_acc_get_info(accountId, &info) != PJ_SUCCESS)
        return false;
    pjsua_acc_config config;
    // The strings of the account's configuration are allocated from this pool, so it is released
    // only after both comparisons are done.
    pj_pool_t* pool = pjsua_pool_create("corv_acc", 512, 512);
    bool tls = false;
    if (pool && pjsua_acc_get_config(accountId, pool, &config) == PJ_SUCCESS)
        tls = QString::fromUtf8(config.force_contact.ptr, int(config.force_contact.slen))
                  .contains(QStringLiteral(";transport=tls"), Qt::CaseInsensitive) ||
              QString::fromUtf8(config.id.ptr, int(config.id.slen))
                  .contains(QStringLiteral(";transport=tls"), Qt::CaseInsensitive);
    if (pool)
        pj_pool_release(pool);
    return tls;
}

// Returns 1 only when every audio and video stream in use is encrypted, and 0 when there is none.
// A stream passes with DTLS, or with SRTP on an account that uses TLS: without DTLS the SRTP keys
// travel in the signalling, so they are secret only if the signalling is encrypted. A call with
// active SRTP over plain UDP therefore gives 0.
int computeAllMediaEncrypted(const CallInfo& info) {
    int counted = 0;
    bool all = true;
    const bool tls = accountUsesTls(info.accountId);
    for (const CallMedia& media : info.media) {
        // Media that is switched off or of another type neither counts nor spoils the result.
        if (media.direction == PJMEDIA_DIR_NONE ||
            (media.type != PJMEDIA_TYPE_AUDIO && media.type != PJMEDIA_TYPE_VIDEO))
            continue;
        ++counted;
        if (media.status == PJSUA_CALL_MEDIA_NONE || media.status == PJSUA_CALL_MEDIA_ERROR) {
            all = false; // no stream to ask
            continue;
        }
        bool srtpActive = false;
        pjmedia_transport_info transport;
        pjmedia_transport_info_init(&transport);
        if (pjsua_call_get_med_transport_info(info.id, unsigned(media.index), &transport) ==
            PJ_SUCCESS) {
            for (unsigned i = 0; i < transport.specific_info_cnt; ++i) {
                const auto& specific = transport.spc_info[i];
                if (specific.type != PJMEDIA_TRANSPORT_TYPE_SRTP)
                    continue;
                // The buffer is not aligned for the structure: copy it out.
                pjmedia_srtp_info srtp;
                std::memcpy(&srtp, specific.buffer, sizeof srtp);
                if (srtp.active)
                    srtpActive = true;
            }
        }
        pjsua_stream_info stream;
        if (pjsua_call_get_stream_info(info.id, unsigned(media.index), &stream) != PJ_SUCCESS) {
            // A stream that cannot be asked counts as not encrypted.
            all = false;
            continue;
        }
        // The stream information is a union, so the audio part is read for audio only. Video keeps
        // 0 here and passes only through active SRTP together with TLS.
        const unsigned proto = stream.type == PJMEDIA_TYPE_AUDIO ? stream.info.aud.proto : 0;
        const bool dtls = (proto & PJMEDIA_TP_PROTO_DTLS) != 0;
        const bool secure = srtpActive || (proto & 0x4000) != 0;
        if (!(dtls || (secure && tls)))
            all = false;
    }
    return counted > 0 && all ? 1 : 0;
}

// Keeps the list of outgoing calls that ring at the far end without sending media. The first call
// in the list starts the tone and its timer, and the last one to leave stops both. With two calls
// ringing, an answer to one leaves the tone running for the other.
void updateRingback(const CallInfo& info) {
    if (info.role != PJSIP_ROLE_UAC)
        return;
    // Taken before the insertion below, since afterwards the list is never empty.
    const bool wasEmpty = g_ringback.empty();
    auto it = std::find(g_ringback.begin(), g_ringback.end(), info.id);
    // Any media on the call ends the local tone, as the far end may then send its own.
    if (info.lastStatus == 180 && info.media.empty() &&
        info.state != PJSIP_INV_STATE_DISCONNECTED) {
        if (it == g_ringback.end())
            g_ringback.push_back(info.id);
        if (wasEmpty) {
            callUi().playSound(kRingbackSound, false);
            callTimers().ringback.start();
        }
        return;
    }
    if (it != g_ringback.end()) {
        g_ringback.erase(it);
        if (g_ringback.empty()) {
            callTimers().ringback.stop();
            callUi().stopSound();
        }
    }
}

// An incoming call that still rings does not count, so it neither lifts the headset nor keeps the
// computer awake.
bool anyActiveCall() {
    pjsua_call_id ids[PJSUA_MAX_CALLS];
    const int count = enumCalls(ids);
    for (int i = 0; i < count; ++i) {
        pjsua_call_info info;
        if (pjsua_call_get_info(ids[i], &info) == PJ_SUCCESS &&
            info.state != PJSIP_INV_STATE_DISCONNECTED && !isRingingIncoming(info))
            return true;
    }
    return false;
}

// Headset lamps and the keep-awake lock follow the calls.
void followActiveCalls() {
    const bool active = anyActiveCall();
    if (settingsStore().headsetSupport) {
        callUi().setHeadsetOffHook(active);
        callUi().setHeadsetRing(callUi().incomingWindowCount() > 0);
    }
    keepAwake().setActive(active);
}

// Called with the copy that onCallState made, so no lock is needed for the record's fields.
CallFacts factsOf(const CallInfo& info, const CallData& data) {
    CallFacts facts;
    facts.durationSeconds = data.durationSeconds;
    facts.assertedIdentity = data.assertedIdentity;
    facts.sipCallId = info.callId;
    facts.direction = info.incoming() ? QStringLiteral("incoming") : QStringLiteral("outgoing");
    return facts;
}

// The call's tab, created for a live call; a ringing call from a party whose
// tab already holds another call is refused busy.
CallTab* tabForReport(const CallInfo& info, const CallData& data, const ParsedUri& remote) {
    CallTabs& tabs = callTabs();
    if (CallTab* tab = tabs.forCall(info.id))
        return tab;
    // Tabs are kept per party, not per call: a new call from a known number and host finds the tab
    // of the earlier one.
    const QString key = tabNumberKey(remote.user, remote.host);
    CallTab* tab = tabs.find(key);
    if (tab && tab->callId >= 0 && tab->callId != info.id) {
        pjsua_call_info held;
        // The id in the tab may be out of date, so the stack is asked whether that call still
        // lives. If not, the tab is taken over below.
        if (pjsua_call_get_info(tab->callId, &held) == PJ_SUCCESS &&
            held.state != PJSIP_INV_STATE_DISCONNECTED) {
            if (info.incoming() &&
                (info.state == PJSIP_INV_STATE_INCOMING || info.state == PJSIP_INV_STATE_EARLY))
                answerCall(info.id, -486);
            // No tab is given, and the caller logs such a call from its record instead.
            return nullptr;
        }
    }
    // An ended call gets no new tab; the result is the party's existing tab or null.
    if (info.state == PJSIP_INV_STATE_DISCONNECTED)
        return tab;
    if (!tab) {
        CallTab fresh;
        fresh.number = key;
        fresh.host = remote.host;
        fresh.parameters = remote.parameters;
        fresh.name = data.displayName;
        tab = &tabs.add(std::move(fresh), false);
    }
    // A name in the record replaces the tab's name, but an empty one leaves the known name in
    // place.
    if (!data.displayName.isEmpty())
        tab->name = data.displayName;
    tab->callId = info.id;
    tab->sipCallId = info.callId;
    tab->incoming = info.incoming();
    tab->state = info.mediaStatus;
    return tab;
}

// Detaches and frees the record of an ended call that is not reported.
void dropCallData(pjsua_call_id callId) {
    CallData* data = callDataOf(callId);
    if (!data)
        return;
    // Detached first, so no later callback finds the record; the timer is cancelled next, because
    // it must not outlive the record it belongs to.
    attachCallData(callId, nullptr);
    cancelDurationTimer(*data);
    delete data;
}

} // namespace

// Brings the call's record up to date and posts a report for the window. A call refused earlier is
// not reported, and its record is freed here when it ends. For the others, the record is attached
// before the report is posted, so that later callbacks find the same one.
void onCallStateCallback(pjsua_call_id callId, pjsip_event*) {
    std::optional<CallInfo> info = readInfo(callId);
    if (!info || info->state == PJSIP_INV_STATE_NULL)
        return;
    const bool disconnected = info->state == PJSIP_INV_STATE_DISCONNECTED;
    if (!engineStarted || !engineWindowExists()) {
        // The engine is stopping (or the window is gone): nothing is reported,
        // but an ended call's record still goes, its timer first.
        if (disconnected)
            dropCallData(callId);
        return;
    }
    if (disconnected)
        forgetAnonymousDialog(info->callId);
    // The record's lock guards its fields only: it is never held across a
    // stack call, since the stack's lock comes first on every thread.
    CallData* data = callDataOf(callId);
    bool unplaced = false; // the call fails while it is being placed
    bool rejected = false;
    if (data) {
        CallDataLock guard(data->lock);
        // A record still at -1 was attached before its call's id was known; the first report fills
        // the id in.
        if (data->callId == -1) {
            data->callId = callId;
            unplaced = true;
        } else if (data->callId != callId) {
            data = nullptr; // a record handed over with a replaced call
        }
        if (data)
            rejected = data->rejected;
    }
    if (data && rejected) {
        if (disconnected)
            dropCallData(callId);
        return;
    }
    // Reached by a call that has no record yet, such as a new incoming one, or whose attached
    // record belongs to another call.
    if (!data) {
        data = new CallData;
        data->callId = callId;
        attachCallData(callId, data);
    }

    CallReport report;
    switch (info->state) {
    case PJSIP_INV_STATE_CALLING:
    case PJSIP_INV_STATE_CONNECTING: {
        pjsua_call_info raw;
        // The information is read again in the stack's own structure, which resumeCall takes.
        if (pjsua_call_get_info(callId, &raw) == PJ_SUCCESS)
            resumeCall(raw);
        break;
    }
    case PJSIP_INV_STATE_CONFIRMED: {
        // While the call is sure to exist: its streams are asked here.
        const int encrypted = computeAllMediaEncrypted(*info);
        {
            CallDataLock guard(data->lock);
            data->allMediaEncrypted = encrypted;
        }
        // Recording runs on the window thread only, so it is requested by an event and not started
        // here.
        if (settingsStore().autoRecording)
            postEngineEvent(new CallRecordingEvent({callId, true}));
        // A limit below 1 means that no timer is set.
        if (settingsStore().autoHangUpTime >= 1)
            armDurationTimer(*data, callId);
        break;
    }
    case PJSIP_INV_STATE_DISCONNECTED:
        // The call's slot will be reused: its timer must never fire for the
        // next call, so it is cancelled here, on the stack's own report.
        attachCallData(callId, nullptr);
        cancelDurationTimer(*data);
        // From here the report owns the record, which lives through onCallState and finishCall and
        // is then freed with the report. Reports of other states only point to it.
        report.owned.reset(data);
        if (unplaced) {
            // The placing code sees the flag and leaves the record to this report.
            CallDataLock guard(data->lock);
            data->rejected = true;
        }
        break;
    default:
        break;
    }
    // Moved last, since the switch above still reads the information.
    report.info = std::move(*info);
    report.data = data;
    postEngineEvent(new CallReportEvent(std::move(report)));
}

// Applies one state report to the window. The order counts: the tab is found and the log entry
// made before finishCall, which looks up the tab by the call's id and then clears that id. In
// single mode finishCall may also remove the tab, so the pointer must not be used after it.
void onCallState(const CallReport& report) {
    if (!report.data)
        return; // a record only handed over to be freed
    const CallInfo& info = report.info;
    // The fields are copied and the lock let go: a stack thread holding the
    // stack's own lock may be waiting for this record, and the stack calls
    // below would wait for that thread.
    CallData snapshot;
    {
        CallDataLock guard(report.data->lock);
        snapshot.assertedIdentity = report.data->assertedIdentity;
        snapshot.displayName = report.data->displayName;
        snapshot.dtmfQueue = report.data->dtmfQueue;
        snapshot.answerNow = report.data->answerNow;
        snapshot.durationSeconds = report.data->durationSeconds;
    }
    const CallData& data = snapshot;
    const SettingsStore& store = settingsStore();
    const ParsedUri remote = remoteParty(info.remoteInfo, data.assertedIdentity);
    const int state = info.state;
    const bool confirmed = state == PJSIP_INV_STATE_CONFIRMED;
    const bool disconnected = state == PJSIP_INV_STATE_DISCONNECTED;

    if (state == PJSIP_INV_STATE_CONNECTING || confirmed)
        callTimers().killPending();
    const QString text = stateText(info);

    if (state == PJSIP_INV_STATE_CALLING && !store.cmdOutgoingCall.isEmpty())
        runOutgoingCallCommand(remote, factsOf(info, data));
    if (confirmed)
        runCallConfirmedCommands(remote.user, info.incoming(), info.remoteVideoCount != 0);

    if (confirmed) {
        startCallTimer();
        // The copied queue only tells whether digits are waiting; sending them is started by the
        // call's id.
        if (!data.dtmfQueue.isEmpty())
            startDtmfQueue(info.id);
    }
    if (!store.singleMode && !confirmed && !disconnected)
        engineUi().showStatus(text, info.incoming() ? kIconIncomingCall : kIconOutgoingCall);

    // Runs for each reported state, so an answer, a failure or the first media takes the call off
    // the ringback list.
    updateRingback(info);

    CallTab* tab = tabForReport(info, data, remote);
    if (tab) {
        // A ringing call does not take the current tab away from the user; it is selected once it
        // connects. In single mode an outgoing call is selected at once.
        const bool select = state == PJSIP_INV_STATE_CONNECTING || confirmed ||
                            (store.singleMode && !info.incoming() && !disconnected);
        if (select)
            callTabs().select(*tab);
        // The early state is quiet for outgoing calls too. A call answered automatically is quiet
        // unless the settings bring the window to the front.
        const bool quiet = state == PJSIP_INV_STATE_INCOMING || state == PJSIP_INV_STATE_EARLY ||
                           disconnected || (data.answerNow && !store.bringToFrontOnIncoming);
        callUi().callTabsChanged();
        if (!store.singleMode)
            callUi().showCallWindow(!quiet);
    }

    if (confirmed && !store.singleMode && store.AC)
        mergeAll();

    // Both connect fields at zero mean the call was never connected. A caller who gives up ends
    // with 487 and sets the mark; a call refused as busy, with 486, does not.
    if (disconnected && info.incoming() && info.connectSeconds == 0 &&
        info.connectMilliseconds == 0 && info.lastStatus != 486)
        callUi().setMissedCallMark();

    if (tab) {
        if (disconnected) {
            // Keeps onCallMediaState from adding "Call is Active" to a tab whose call has ended.
            tab->state = kTabEnded;
            if (info.incoming() && info.lastStatus == 486)
                callUi().recordCall(logUri(remote), partyName(tab->name, remote), LogMissed,
                                    info.callId);
        } else {
            // The entry is named by the SIP call id; finishCall uses the same id to fill in the
            // duration and the closing text.
            callUi().recordCall(logUri(remote), partyName(tab->name, remote),
                                info.incoming() ? LogIncoming : LogOutgoing, info.callId);
        }
    } else if (disconnected && info.incoming() && info.lastStatus == 486) {
        // A caller refused because the party's tab held another call has no tab, so the name comes
        // from the record.
        callUi().recordCall(logUri(remote), partyName(data.displayName, remote), LogMissed,
                            info.callId);
    }

    // Single mode shows the status here; with the call window in use it was shown above. A
    // confirmed call gets no status text in either case.
    if (store.singleMode && !disconnected) {
        if (!confirmed)
            engineUi().showStatus(text, info.incoming() ? kIconIncomingCall : kIconOutgoingCall);
        callUi().switchToDialPad();
        callUi().refreshDialPad();
    }

    if (disconnected) {
        finishCall(info, *report.data);
    } else if (tab && !text.isEmpty()) {
        CallTabs::addStatusLine(*tab, text);
        callUi().callTabsChanged();
    }

    if (info.incoming() && state != PJSIP_INV_STATE_INCOMING && state != PJSIP_INV_STATE_EARLY) {
        callUi().closeIncomingWindow(info.id);
        const bool connectedBefore = info.connectSeconds > 0 || info.connectMilliseconds > 0;
        // A second caller who is still ringing keeps the tone going. The end of a call that had
        // been connected leaves it alone as well.
        if (callUi().incomingWindowCount() == 0 && !(disconnected && connectedBefore))
            callUi().stopRingTone();
    }
    // Comes after the incoming window is closed, because the headset's ring lamp follows the
    // number of those windows.
    followActiveCalls();
}

// Chooses the closing text by the final status, with the most specific cases first. A 487 without
// a reason gives "Canceled"; with the reason "Call completed elsewhere" it also sets the flag, by
// which finishCall logs the call as answered on another device and not as missed.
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
    // Network errors are recognised by the error name inside the status text, so they are tested
    // before the general cases.
    if (text.contains(QLatin1String("(PJ_ERESOLVE)")))
        return translate(QStringLiteral("Cannot get IP address of the called host"));
    if (text.contains(QLatin1String("(WSAECONNREFUSED)")))
        return translate(QStringLiteral("Connection refused"));
    if (text.contains(QLatin1String("(WSAETIMEDOUT)")))
        return translate(QStringLiteral("Connection timed out"));
    // A 503 with the text "Service Unavailable" becomes "Server Failure: 503 Service Unavailable".
    // The number goes in before the text, so a "%d" within the text stays as it is. Calls on the
    // local account get the plain text.
    if (info.accountId != engineState().localAccountId && status >= 500 && status <= 599)
        return translate(QStringLiteral("Server Failure: %d %s"))
            .replace(QLatin1String("%d"), QString::number(status))
            .replace(QLatin1String("%s"), translate(text));
    return text;
}

// Closes the tab, the log entry and the resources of an ended call. The tab is looked up before
// its id is cleared, and the timer and tone generator are released while the record still exists.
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
        // Frees the tab: the next call with the same party finds no call in it and takes it over.
        tab->callId = -1;
        if (tab == callTabs().current())
            callUi().closeTransferDialog();
    }

    const bool neverConnected = info.connectSeconds == 0 && info.connectMilliseconds == 0;
    if (info.incoming() && neverConnected && !data.rejected) {
        callUi().recordCall(logUri(remote), partyName(tab ? tab->name : data.displayName, remote),
                            answeredElsewhere ? LogAnsweredElsewhere : LogMissed, info.callId);
        // A local hang-up wins over the other texts, and "Missed Call" only fills an empty one. A
        // caller who cancels is thus logged as missed, with the text "Canceled".
        if (data.hungUpLocally)
            text = translate(QStringLiteral("Declined"));
        else if (answeredElsewhere)
            text = translate(QStringLiteral("Answered Elsewhere"));
        else if (text.isEmpty())
            text = translate(QStringLiteral("Missed Call"));
    }

    data.durationSeconds = info.roundedDuration();
    callUi().setCallDuration(data.durationSeconds, info.callId);
    callUi().setCallInfo(text, info.callId);

    const bool established = info.state != PJSIP_INV_STATE_DISCONNECTED || info.lastStatus == 200;
    if (tab) {
        callTimers().killPending();
        pjsua_call_info raw{};
        // Only the id is filled in, and the record is passed along directly, because the ended
        // call no longer leads to it.
        raw.id = info.id;
        leaveConference(raw, &data, false);
        callUi().stopRecording(info.id);
        cancelDurationTimer(data);
        destroyToneGenerator(data);
        callTimers().stopDtmfQueue(info.id);
        // The sound is for calls that ended normally, with status 200; a failed or cancelled call
        // ends without it.
        if (store.localDTMF && established)
            callUi().playSound(kHangupSound, true);
        CallTabs::addStatusLine(*tab, text);
    } else {
        // The record is freed after this report, so its timer and tone generator must go even when
        // there is no tab.
        cancelDurationTimer(data);
        destroyToneGenerator(data);
    }
    callUi().refreshDialPad();
    // The line shows the account's state again, unless other calls are connected.
    setStatus({}, kIconNeutral, false);
    callUi().callTabsChanged();

    // The balloon is for failures the user may not expect. An outgoing call that ends with 404
    // shows one; a normal end, a cancelled call or an incoming call refused with 486, 600 or 603
    // does not.
    if (store.singleMode && info.lastStatus != 200 && info.lastStatus != 487 &&
        !(info.incoming() &&
          (info.lastStatus == 486 || info.lastStatus == 600 || info.lastStatus == 603)))
        engineUi().showTrayBalloon(data.displayName.isEmpty() ? remote.user : data.displayName,
                                   text, false);
    runCallEndedCommand(remote.user, info.lastStatus);

    // The tab is matched by address to get its index. After the removal the pointer is dead and
    // must not be used again.
    if (store.singleMode && tab) {
        for (int i = 0; i < callTabs().count(); ++i)
            if (&callTabs().at(i) == tab)
                callTabs().remove(i);
        callUi().callTabsChanged();
    }
}

// Connects or disconnects the call's audio on the bridge as its media state changes. Running media
// joins the conference first and is then linked with the sound device both ways; held media is
// undone in the matching places.
void onCallMediaStateCallback(pjsua_call_id callId) {
    if (!engineStarted || !engineWindowExists())
        return;
    pjsua_call_info raw;
    if (pjsua_call_get_info(callId, &raw) != PJ_SUCCESS || raw.state == PJSIP_INV_STATE_NULL ||
        raw.state == PJSIP_INV_STATE_DISCONNECTED)
        return;
    CallData* data = ensureCallData(callId);
    int recorderId = -1;
    {
        CallDataLock guard(data->lock);
        recorderId = data->recorderId;
    }
    // Stack calls only with no record locked (the stack's lock comes first).
    const pjsua_conf_port_id slot = raw.conf_slot;
    const pjsua_conf_port_id recorder =
        recorderId >= 0 ? pjsua_recorder_get_conf_port(recorderId) : PJSUA_INVALID_ID;
    // The value -1 stands for a call that is not held.
    int heldAt = -1;
    if (raw.media_status == PJSUA_CALL_MEDIA_ACTIVE ||
        raw.media_status == PJSUA_CALL_MEDIA_REMOTE_HOLD) {
        joinConference(raw);
        if (slot != PJSUA_INVALID_ID) {
            pjsua_conf_connect(slot, 0);
            pjsua_conf_connect(0, slot);
            if (recorder != PJSUA_INVALID_ID) {
                pjsua_conf_connect(slot, recorder);
                // Undoes the silence set while the call was held, or by startCallRecording when
                // recording began on a held call.
                pjsua_conf_adjust_tx_level(recorder, 1.0f);
            }
        }
    } else {
        // The recorder is turned down and not disconnected, so the file goes on with silence
        // during the hold.
        if (recorder != PJSUA_INVALID_ID)
            pjsua_conf_adjust_tx_level(recorder, 0.0f);
        leaveConference(raw, data, true);
        if (slot != PJSUA_INVALID_ID) {
            pjsua_conf_disconnect(slot, 0);
            pjsua_conf_disconnect(0, slot);
        }
        // Rounded to the nearest second: 12 s and 600 ms give 13, 12 s and 499 ms give 12.
        heldAt = int(raw.connect_duration.sec + (raw.connect_duration.msec >= 500 ? 1 : 0));
    }
    {
        CallDataLock guard(data->lock);
        data->heldAtSeconds = heldAt;
    }
    // The tone generator lives on the window thread; it goes with the report.
    CallReport report;
    report.info = CallInfo::fromStack(raw);
    report.data = data;
    postEngineEvent(new MediaReportEvent(std::move(report)));
}

// Writes the media change into the tab. The text is chosen before the tab's state is overwritten,
// since the comparison with the old state decides whether "Call is Active" is new; a repeated
// active report adds no line.
void onCallMediaState(const CallReport& report) {
    const CallInfo& info = report.info;
    const int status = info.mediaStatus;
    const bool active = status == PJSUA_CALL_MEDIA_ACTIVE || status == PJSUA_CALL_MEDIA_REMOTE_HOLD;
    if (active) {
        callUi().startLevelMeters();
    } else if (CallData* data = callDataOf(info.id)) {
        destroyToneGenerator(*data);
    }
    CallTab* tab = callTabs().forCall(info.id);
    QString text;
    switch (status) {
    case PJSUA_CALL_MEDIA_REMOTE_HOLD:
        text = QStringLiteral("Call on Remote Hold");
        break;
    case PJSUA_CALL_MEDIA_LOCAL_HOLD:
        text = QStringLiteral("Call on Local Hold");
        break;
    case PJSUA_CALL_MEDIA_NONE:
        text = QStringLiteral("Call on Hold");
        break;
    case PJSUA_CALL_MEDIA_ACTIVE:
        if (tab && tab->state != kTabEnded && tab->state != status)
            text = QStringLiteral("Call is Active");
        break;
    default:
        break;
    }
    if (tab) {
        if (!text.isEmpty())
            CallTabs::addStatusLine(*tab, translate(text));
        tab->state = status;
    }
    callUi().callTabsChanged();
    if (active)
        callUi().applyAudioLevels();
}

// Subtracts a delay and a loss penalty from 94.2 and maps the rest to a score. With zero round
// trip and jitter, delay is 270 and id about 16.7; an interval without packets adds about 67.8 for
// ie, leaving r near 9.7 and a score of about 1.03.
double qualityScore(unsigned newPackets, unsigned newLost, unsigned rttMicros,
                    unsigned jitterMicros) {
    const double loss = newPackets == 0 ? 1.0 : double(newLost) / double(newPackets + newLost);
    // In milliseconds: half the round trip, fixed amounts of 270 together, and the jitter.
    const double delay = rttMicros / 2000.0 + 30 + 140 + 100 + jitterMicros / 1000.0;
    const double id = delay >= 177.3 ? 0.024 * delay + 0.11 * (delay - 177.3) : 0.024 * delay;
    const double ie = 19.8 * std::log(1 + 29.7 * loss);
    const double r = 94.2 - id - ie;
    if (r < 0)
        return 1.0;
    if (r > 100)
        return 4.5;
    return 1 + 0.035 * r + 0.0000071 * r * (r - 60) * (100 - r);
}

// Each call moves the stored counters on, so a second caller would shorten the interval the first
// one measures.
std::optional<double> estimateCallQuality(CallData& data) {
    int callId = -1;
    {
        CallDataLock guard(data.lock);
        callId = data.callId;
    }
    // Not under the record's lock: the stack's lock is taken here.
    if (callId < 0 || !pjsua_call_has_media(callId))
        return std::nullopt;
    pjsua_stream_stat stat;
    if (pjsua_call_get_stream_stat(callId, 0, &stat) != PJ_SUCCESS)
        return std::nullopt;
    // Taken again only after the stack has answered; the differences and the new counters are then
    // handled under one lock.
    CallDataLock guard(data.lock);
    const unsigned received = stat.rtcp.rx.pkt;
    const unsigned lost = stat.rtcp.rx.loss;
    const unsigned newPackets = received - data.lastRxPackets;
    const unsigned newLost = lost - data.lastRxLost;
    data.lastRxPackets = received;
    data.lastRxLost = lost;
    return qualityScore(newPackets, newLost, stat.rtcp.rtt.last, stat.rtcp.rx.jitter.last);
}

// Plays the tone again at each tick; updateRingback starts the timer with the first ringing call
// and stops it after the last.
void onRingbackTimer() {
    callUi().playSound(kRingbackSound, false);
}

// Forgets all ringing calls and stops the repeats, but leaves a tone that is already playing to
// the caller. A later 180 report without media finds the list empty and starts the ringback again.
void stopRingback() {
    g_ringback.clear();
    callTimers().ringback.stop();
}

} // namespace tallux
