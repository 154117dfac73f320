/*
 * Turns the user's call actions into pjsua requests and keeps tabs and call records in step with
 * them. An outgoing call runs from placeCall, which finds or creates the tab, through callFromTab,
 * which prepares the CallData record, to makeCall, which picks the account and sends the request.
 * A conference has no object of its own: the inConference flag in each call's record marks the
 * members, and bridge connections between their slots carry the sound. Answering by the program,
 * recording changes and tab refreshes are posted as engine events, so they run after the current
 * operation.
 */
#include "sip/CallOperations.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/Accounts.h"
#include "sip/Address.h"
#include "sip/CallData.h"
#include "sip/CallEvents.h"
#include "sip/CallTabs.h"
#include "sip/CallTimers.h"
#include "sip/CallUi.h"
#include "sip/Dtmf.h"
#include "sip/Engine.h"
#include "sip/EngineEvents.h"
#include "sip/EngineLog.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/MessageData.h"

#include <QRegularExpression>

namespace tallux {

namespace {

// autoAnswer stores the id here and onPlaybackDone takes it out again; -1 means that no call is
// waiting.
int g_pendingAnswerCallId = -1; // auto-answer waiting for its beep to end

// The sign is tested first, so the -1 that stands for no call never reaches pjsua.
bool callInfoOf(int callId, pjsua_call_info& info) {
    return callId >= 0 && pjsua_call_get_info(callId, &info) == PJ_SUCCESS;
}

// A hold set by the remote side does not count, so toggleHold answers it by adding a hold of our
// own instead of resuming.
bool mediaHeld(const pjsua_call_info& info) {
    return info.media_status == PJSUA_CALL_MEDIA_LOCAL_HOLD ||
           info.media_status == PJSUA_CALL_MEDIA_NONE;
}

// The text may end with a symbolic name in parentheses, which means nothing to the user. Cutting
// at the last " (" turns "Some failure (PJ_ENAME)" into "Some failure"; a text without it stays
// whole.
QString stackErrorText(int status) {
    char buffer[81];
    const pj_str_t text = pj_strerror(status, buffer, sizeof(buffer));
    QString message = QString::fromUtf8(text.ptr, int(text.slen));
    const qsizetype paren = message.lastIndexOf(QStringLiteral(" ("));
    if (paren >= 0)
        message.truncate(paren);
    return message;
}

// A usable SIP account: one with a user name.
bool sipAccountConfigured() {
    return settingsStore().accountId > 0 && !settingsStore().account.username.isEmpty();
}

// The number to keep for a redial. The host is left out when it is the account's own domain and
// the tab's number has no @ sign. The DTMF suffix goes back on the end, so that placeCall can
// split it off again.
QString lastCallNumberFor(const CallTab& tab) {
    const ParsedUri uri = parseUri(tab.number);
    QString number = uri.user.isEmpty() ? uri.host : uri.user;
    if (!uri.user.isEmpty() && !uri.host.isEmpty() &&
        (uri.host != settingsStore().account.domain || tab.number.contains(u'@')))
        number += u'@' + uri.host;
    return number + tab.dtmfPart;
}

void postTabUpdate(int callId) {
    postEngineEvent(new CallTabUpdateEvent(callId));
}

// Called from the stack's timer heap. The entry's id carries the call id, and -1 marks a timer
// that is not armed or was cancelled just before it fired.
void durationTimerFired(pj_timer_heap_t*, pj_timer_entry* entry) {
    if (entry->id == -1) {
        logError(QStringLiteral("Invalid call ID in timer callback"));
        return;
    }
    const int callId = entry->id;
    logInfo(QStringLiteral("Duration (%1 seconds) has been exceeded for call %2, disconnecting "
                           "the call")
                .arg(settingsStore().autoHangUpTime)
                .arg(callId));
    // Marked as spent before the hangup, so that cancelDurationTimer finds nothing left to cancel
    // when the call ends.
    entry->id = -1;
    MessageData data;
    data.addHeader(QStringLiteral("Warning"),
                   QStringLiteral("399 localhost \"Call duration exceeded\""));
    pjsua_call_hangup(callId, 200, nullptr, data.get());
}

} // namespace

// EARLY belongs here because a call stays unanswered after a provisional reply such as 180 Ringing
// has been sent.
bool isRingingIncoming(const pjsua_call_info& info) {
    return info.role == PJSIP_ROLE_UAS &&
           (info.state == PJSIP_INV_STATE_INCOMING || info.state == PJSIP_INV_STATE_EARLY);
}

int currentCallId() {
    const CallTab* tab = callTabs().current();
    return tab ? tab->callId : -1;
}

bool callWindowHasActiveCall() {
    CallTabs& tabs = callTabs();
    for (int i = 0; i < tabs.count(); ++i) {
        pjsua_call_info info;
        if (callInfoOf(tabs.at(i).callId, info) && !isRingingIncoming(info))
            return true;
    }
    return false;
}

// The engine is tested first, so a stopped engine gives the same message whatever the status is,
// and kStatusNotRunning needs no case of its own.
QString callErrorText(int status) {
    if (!engineStarted)
        return translate(QStringLiteral("Softphone is not initialized. Check your settings."));
    switch (status) {
    case 130051:
        return translate(QStringLiteral("Unable to connect to remote server."));
    case 171039:
    case 171042:
        return translate(QStringLiteral("Invalid Number"));
    case kStatusNoAccount:
    case kStatusNoCredentials:
        return translate(QStringLiteral("Account or credentials not found."));
    default:
        return stackErrorText(status);
    }
}

void showCallError(int status) {
    engineUi().showErrorBox(callErrorText(status));
}

void applySoundDevices() {
    const EngineState& state = engineState();
    if (state.captureDevice == kNoSoundDevice && state.playbackDevice == kNoSoundDevice) {
        pjsua_set_null_snd_dev();
        return;
    }
    int capture = 0;
    int playback = 0;
    // Setting the devices again would reopen the sound device and interrupt running audio, so
    // nothing is done when the wanted pair is already in use.
    if (pjsua_get_snd_dev(&capture, &playback) == PJ_SUCCESS && capture == state.captureDevice &&
        playback == state.playbackDevice)
        return;
    pjsua_snd_dev_param param;
    pjsua_snd_dev_param_default(&param);
    param.capture_dev = state.captureDevice;
    param.playback_dev = state.playbackDevice;
    // If the pair cannot be opened, for instance because the microphone is unavailable, the second
    // try opens the playback side alone.
    if (pjsua_set_snd_dev2(&param) != PJ_SUCCESS) {
        param.mode |= PJSUA_SND_DEV_SPEAKER_ONLY;
        pjsua_set_snd_dev2(&param);
    }
}

void applyBridgeLevels(int speaker, int microphone) {
    if (!engineStarted)
        return;
    // Slot 0 of the bridge is the sound device: what the bridge transmits to it is heard in the
    // speaker, what it receives comes from the microphone. The levels are percentages, so 100
    // gives the factor 1.0 and leaves the signal unchanged, 50 gives 0.5 and 0 is silence.
    pjsua_conf_adjust_tx_level(0, float(speaker) / 100.0f);
    pjsua_conf_adjust_rx_level(0, float(microphone) / 100.0f);
}

// Returns the call id, or -1 with the reason in statusOut when the caller passed one. Account,
// engine and address are checked before other calls are touched, so a mistyped number does not
// cost the user a running call.
int makeCall(const QString& number, bool withVideo, int* statusOut, CallData* data) {
    const WakeEngineOnReturn wake;
    const std::optional<ChosenAccount> chosen = chooseAccount(number);
    if (!chosen) {
        if (statusOut)
            *statusOut = sipAccountConfigured() ? kStatusNoCredentials : kStatusNoAccount;
        return -1;
    }
    int status = PJ_SUCCESS;
    if (!engineStarted)
        status = kStatusNotRunning;
    else if (chosen->uri.size() >= 901)
        status = kStatusAddressTooLong;
    else
        status = pjsua_verify_url(chosen->uri.constData());
    if (status != PJ_SUCCESS) {
        if (statusOut)
            *statusOut = status;
        return -1;
    }
    const bool inviteToConference = data && [&] {
        CallDataLock guard(data->lock);
        return data->inConference;
    }();
    // An invitation to a conference must leave its members connected, so single-call mode clears
    // the line only for ordinary calls. Ringing incoming calls survive this too, because hangupAll
    // skips them.
    if (settingsStore().singleMode && !inviteToConference)
        hangupAll(false);
    applySoundDevices();

    pjsua_call_setting setting;
    pjsua_call_setting_default(&setting);
    setting.flag = 0;
    setting.vid_cnt = withVideo ? 1 : 0;

    MessageData message;
    prepareMessageData(chosen->accountId, message);
    if (inviteToConference) {
        pjsua_call_id ids[PJSUA_MAX_CALLS];
        const int count = enumCalls(ids);
        // Names each present member to the invited party, one header per call. The new call cannot
        // appear among them, since the stack does not know it yet.
        for (int i = 0; i < count; ++i) {
            if (!isInConference(ids[i]))
                continue;
            pjsua_call_info info;
            if (callInfoOf(ids[i], info))
                message.addHeader(QStringLiteral("X-Conf-Call-ID"),
                                  QString::fromUtf8(info.call_id.ptr, int(info.call_id.slen)));
        }
    }

    pj_str_t uri = pj_str(const_cast<char*>(chosen->uri.constData()));
    pjsua_call_id callId = PJSUA_INVALID_ID;
    // The record goes along as the call's user data, so callbacks that run before this returns can
    // already find it.
    status = pjsua_call_make_call(chosen->accountId, &uri, &setting, data, message.get(), &callId);
    if (statusOut)
        *statusOut = status;
    if (data) {
        CallDataLock guard(data->lock);
        // Tested before the status: callFromTab reads the same flag to learn that the record is no
        // longer its to delete.
        if (data->rejected)
            return -1;
    }
    if (status != PJ_SUCCESS)
        return -1;

    pjsua_call_info info;
    if (callInfoOf(callId, info)) {
        const ParsedUri remote =
            parseUri(fromStackString(info.remote_info.ptr, info.remote_info.slen));
        // Looked up by the remote party because makeCall gets no tab. Without a matching tab the
        // call still goes ahead, but nothing is recorded here.
        CallTab* tab = callTabs().find(tabNumberKey(remote.user, remote.host));
        if (tab) {
            tab->callId = callId;
            tab->sipCallId = QString::fromUtf8(info.call_id.ptr, int(info.call_id.slen));
            tab->state = 0;
            tab->incoming = false;
            callUi().recordCall(formatUri(remote), tab->name, LogOutgoing, tab->sipCallId);
        }
    }
    return callId;
}

// Places the call of the current tab. A record made here is deleted here if it was never attached
// to a call; one that the caller passed in is left to the caller. The result is true only when the
// stack returned a call id.
bool callFromTab(bool withVideo, CallData* data) {
    CallTab* tab = callTabs().current();
    if (!tab || !engineStarted)
        return false;
    const bool ownData = !data;
    if (ownData)
        data = new CallData;
    {
        CallDataLock guard(data->lock);
        data->displayName = tab->name;
        // The suffix is queued without its first character: ",12#" leaves "12#", and an empty
        // suffix leaves an empty queue.
        data->dtmfQueue = tab->dtmfPart.mid(1);
    }
    int status = 0;
    // A copy is needed because the tab may be gone when makeCall returns; the number then serves
    // to find it again.
    const QString number = tab->number;
    const int callId = makeCall(number, withVideo, &status, data);
    tab = callTabs().find(number); // hanging up others may have changed the tabs
    SettingsStore& store = settingsStore();
    if (tab) {
        // Stored for failed calls as well, so redialLastCall can try the same number again.
        store.lastCallNumber = lastCallNumberFor(*tab);
        store.lastCallHasVideo = withVideo;
    }
    if (callId >= 0) {
        CallDataLock guard(data->lock);
        data->callId = callId;
        if (tab)
            tab->callId = callId;
        callUi().callTabsChanged();
        return true;
    }
    bool rejected = false;
    {
        CallDataLock guard(data->lock);
        rejected = data->rejected;
    }
    // A call that failed while it was being placed took the record with it; the
    // call state reports that failure. Otherwise the record was never attached.
    if (rejected)
        return false;
    if (ownData)
        delete data;
    if (status == kStatusNameNotResolved)
        return false;
    QString text = callErrorText(status);
    // With a running engine, some failures get a hint about the sound devices or microphone
    // permission in place of the stack's text. With a stopped engine the text from callErrorText
    // already says what is wrong.
    if (engineStarted) {
        if (text.isEmpty() || status == 120087)
            text = translate(QStringLiteral("Allow access to the microphone in your antivirus "
                                            "settings."));
        else if (text == QLatin1String("Undefined external error."))
            text = translate(QStringLiteral("Fix microphone permission in the Windows settings "
                                            "(Windows Settings => Privacy => Microphone)."));
        else if (status == 420006)
            text = translate(QStringLiteral("Speakers and microphone both are required. To make "
                                            "calls you must have input and output sound device "
                                            "in your system."));
    }
    if (tab)
        CallTabs::addStatusLine(*tab, text);
    callUi().callTabsChanged();
    engineUi().showErrorBox(text);
    return false;
}

// Entry point for a number typed or chosen by the user. It returns true once the stack has
// accepted the call, which is well before the other side answers.
bool placeCall(const QString& number, bool withVideo, const QString& name) {
    if (!engineStarted) {
        showCallError(kStatusNotRunning);
        return false;
    }
    const SettingsStore& store = settingsStore();
    // Here single-call mode protects the running call: the user is taken to the dial pad and the
    // new call is not placed. A call that is merely ringing in does not stand in the way.
    if (store.singleMode && callWindowHasActiveCall()) {
        callUi().switchToDialPad();
        return false;
    }
    const EngineState& state = engineState();
    static const QRegularExpression dialling(QStringLiteral("^[0-9*#.\\-()/ ]+$"));
    // Only plain dial strings need an account, so "(030) 12-34" passes this test while "bob@host"
    // does not. An IPv4 address consists of digits and dots as well and would match the pattern,
    // hence its own check.
    if (!pjsua_acc_is_valid(state.mainAccountId) && !store.enableLocalAccount &&
        dialling.match(number).hasMatch() && !isIpv4Address(number)) {
        // Accounts exist but none is active: the first one takes the call.
        const int account = store.accountId >= 1 ? store.accountId : firstConfiguredAccount();
        // Two cases end in the account dialog: no account is configured at all, or the selected
        // one has no user name. Any other account is switched to first.
        if (account < 1 || (account == store.accountId && !sipAccountConfigured())) {
            engineUi().showErrorBox(callErrorText(kStatusNoAccount));
            callUi().openAccountDialog();
            return false;
        }
        if (account != store.accountId)
            switchAccount(account);
    }
    const PreparedCall prepared = prepareCall(number);
    const QByteArray check = prepared.uri.toUtf8();
    if (const pj_status_t status = pjsua_verify_url(check.constData()); status != PJ_SUCCESS) {
        showCallError(status);
        return false;
    }
    const ParsedUri remote = parseUri(prepared.uri);
    const QString key = tabNumberKey(remote.user, remote.host);
    CallTab* tab = callTabs().find(key);
    if (!tab) {
        CallTab fresh;
        fresh.number = key;
        fresh.host = remote.host;
        fresh.parameters = remote.parameters;
        fresh.name = !name.isEmpty() ? name : callUi().contactName(remote.user);
        tab = &callTabs().add(std::move(fresh), true);
    } else {
        callTabs().select(*tab);
        if (!name.isEmpty())
            tab->name = name;
    }
    // Set on a reused tab too, even when empty; otherwise the digits of an earlier call would be
    // sent again.
    tab->dtmfPart = prepared.dtmfSuffix;
    return callFromTab(withVideo);
}

bool redialLastCall() {
    const SettingsStore& store = settingsStore();
    if (store.lastCallNumber.isEmpty())
        return false;
    return placeCall(store.lastCallNumber, store.lastCallHasVideo);
}

bool pickupCall(const QString& number) {
    const SettingsStore& store = settingsStore();
    if (!store.enableFeatureCodeCP || store.featureCodeCP.isEmpty())
        return false;
    // The feature code goes in front of the user part only: with the code "**", "201@host" becomes
    // "**201@host" and "201" becomes "**201".
    ParsedUri uri = parseUri(number);
    uri.user.prepend(store.featureCodeCP);
    const QString target = uri.host.isEmpty() ? uri.user : uri.user + u'@' + uri.host;
    return placeCall(target);
}

// A negative code refuses the call with that status, so -486 replies 486; zero and above accept
// it.
void answerCall(int callId, int code) {
    const WakeEngineOnReturn wake;
    pjsua_call_info info;
    // The request may have waited in the event queue, and the caller may have given up or the call
    // may have been answered since, so its state is read afresh.
    if (!engineStarted || !callInfoOf(callId, info) || !isRingingIncoming(info))
        return;
    if (code < 0) {
        pjsua_call_answer(callId, unsigned(-code), nullptr, nullptr);
        return;
    }
    // The call being answered is still ringing, and hangupAll leaves ringing incoming calls alone,
    // so it does not hang up the very call we want.
    if (settingsStore().singleMode)
        hangupAll(false);
    applySoundDevices();
    pjsua_call_setting setting;
    pjsua_call_setting_default(&setting);
    setting.vid_cnt = 0;
    if (pjsua_call_answer2(callId, &setting, 200, nullptr, nullptr) == PJ_SUCCESS)
        callTimers().setLastAnsweredCallId(
            QString::fromUtf8(info.call_id.ptr, int(info.call_id.slen)));
    callUi().closeIncomingWindow(callId);

    bool answeredNow = false;
    QString name;
    // The values are copied out so that the window calls below run without the record's lock.
    if (CallData* data = callDataOf(callId)) {
        CallDataLock guard(data->lock);
        answeredNow = data->answerNow;
        name = data->displayName;
    }
    // An automatic answer should not pull the window over other work, so it shows a balloon unless
    // the settings ask for the window or it is in front already.
    if (answeredNow && !settingsStore().bringToFrontOnIncoming &&
        !callUi().mainWindowIsForeground())
        engineUi().showTrayBalloon(name, translate(QStringLiteral("Auto Answer")), false);
    else
        callUi().bringMainWindowForward();
}

// Returns true when the answer is under way, either waiting for the beep or posted as an event.
// With "all" no other call matters, with "hold" another connected call must be on hold, and with
// any other value every other call must still be ringing in. One other call on hold therefore
// allows an answer under "hold" but prevents it under the stricter rule.
bool autoAnswer(int callId, bool afterBeep) {
    const SettingsStore& store = settingsStore();
    if (!engineStarted)
        return false;
    if (store.autoAnswerCalls != QLatin1String("all")) {
        const bool holdRule = store.autoAnswerCalls == QLatin1String("hold");
        CallTabs& tabs = callTabs();
        for (int i = 0; i < tabs.count(); ++i) {
            pjsua_call_info info;
            if (tabs.at(i).callId == callId || !callInfoOf(tabs.at(i).callId, info))
                continue;
            if (holdRule ? (info.state == PJSIP_INV_STATE_CONFIRMED && !mediaHeld(info))
                         : !isRingingIncoming(info))
                return false;
        }
    }
    // The answer waits until the beep has been played. onPlaybackDone then calls this again with
    // afterBeep set, which repeats the checks above, as another call may have connected meanwhile.
    if (!afterBeep && store.localDTMF) {
        g_pendingAnswerCallId = callId;
        callUi().playSound(kCallWaitingSound, true);
        return true;
    }
    pjsua_call_info info;
    if (!callInfoOf(callId, info) || !isRingingIncoming(info))
        return false;
    CallData* data = ensureCallData(callId);
    {
        CallDataLock guard(data->lock);
        // Set before the event is posted, because answerCall reads it to choose between balloon
        // and window.
        data->answerNow = true;
    }
    postEngineEvent(new CallAnswerEvent({callId, int(info.rem_vid_cnt)}));
    return true;
}

void onPlaybackDone() {
    const int callId = g_pendingAnswerCallId;
    // Cleared before the answer, so that the end of a later sound does not answer the same call
    // again. When no call was waiting, the id is -1 and nothing happens.
    g_pendingAnswerCallId = -1;
    if (callId >= 0)
        autoAnswer(callId, true);
}

// Takes the first ringing call in the order in which the stack lists them; any others keep
// ringing.
bool answerRinging() {
    if (!engineStarted)
        return false;
    pjsua_call_id ids[PJSUA_MAX_CALLS];
    const int count = enumCalls(ids);
    for (int i = 0; i < count; ++i) {
        pjsua_call_info info;
        if (callInfoOf(ids[i], info) && isRingingIncoming(info)) {
            postEngineEvent(new CallAnswerEvent({ids[i], 0}));
            return true;
        }
    }
    return false;
}

void declineCall(int callId, const QString& reason) {
    const WakeEngineOnReturn wake;
    if (!engineStarted)
        return;
    const QByteArray bytes = reason.toUtf8();
    // pj_str only points into the bytes, so they have to live until the hangup has returned. An
    // empty reason passes null and leaves the wording for 486 to the stack.
    pj_str_t text = pj_str(const_cast<char*>(bytes.constData()));
    pjsua_call_hangup(callId, 486, reason.isEmpty() ? nullptr : &text, nullptr);
}

void declineIncomingCall(int callId) {
    pjsua_call_info info;
    if (!engineStarted || !callInfoOf(callId, info))
        return;
    CallData* data = ensureCallData(callId);
    {
        CallDataLock guard(data->lock);
        // Marked before the hangup, because the report of the call's end can arrive while the
        // stack is still handling the request. The call information was read earlier for a similar
        // reason: its Call-ID is still needed afterwards.
        data->hungUpLocally = true;
    }
    declineCall(callId, {});
    callTimers().setLastAnsweredCallId(QString::fromUtf8(info.call_id.ptr, int(info.call_id.slen)));
    callUi().closeIncomingWindow(callId);
}

bool hangupCall(int callId) {
    const WakeEngineOnReturn wake;
    if (!engineStarted || callId < 0)
        return false;
    // The slot is cut from the sound device in both directions first, so the sound stops at once
    // and not only when the other side has confirmed the end.
    const pjsua_conf_port_id slot = pjsua_call_get_conf_port(callId);
    if (slot != PJSUA_INVALID_ID) {
        pjsua_conf_disconnect(slot, 0);
        pjsua_conf_disconnect(0, slot);
    }
    // Code 0 lets the stack choose the reply that fits the call's state. Success means that the
    // hangup was started; the end itself is reported through the call state.
    if (pjsua_call_hangup(callId, 0, nullptr, nullptr) != PJ_SUCCESS)
        return false;
    callUi().callTabsChanged();
    return true;
}

// Ends the whole conference if the call is a connected member of one: with calls 1, 2 and 3
// joined, ending 2 hangs up 1 and 3 and then 2. A member that is not connected yet goes alone.
void endCall(int callId) {
    if (!engineStarted)
        return;
    CallData* data = ensureCallData(callId);
    bool inConference = false;
    {
        CallDataLock guard(data->lock);
        data->hungUpLocally = true;
        inConference = data->inConference;
    }
    pjsua_call_info info;
    if (inConference && callInfoOf(callId, info) && info.state == PJSIP_INV_STATE_CONFIRMED) {
        pjsua_call_id ids[PJSUA_MAX_CALLS];
        const int count = enumCalls(ids);
        for (int i = 0; i < count; ++i)
            if (ids[i] != callId && isInConference(ids[i]))
                hangupCall(ids[i]);
    }
    hangupCall(callId);
}

namespace {

// Hangs up every call the filter picks; true when any was hung up.
template <typename Filter> bool hangupCallsWhere(Filter picks) {
    if (!engineStarted)
        return false;
    bool any = false;
    pjsua_call_id ids[PJSUA_MAX_CALLS];
    const int count = enumCalls(ids);
    for (int i = 0; i < count; ++i) {
        pjsua_call_info info;
        // hangupCall stands on the left of the "or", so it runs for each match even after an
        // earlier one has succeeded.
        if (callInfoOf(ids[i], info) && picks(info))
            any = hangupCall(ids[i]) || any;
    }
    return any;
}

} // namespace

// Leaves ringing incoming calls to answerCall and hangupIncoming. With keepHeld, calls on local
// hold survive too, but one without any media is still hung up.
bool hangupAll(bool keepHeld) {
    return hangupCallsWhere([keepHeld](const pjsua_call_info& info) {
        return !isRingingIncoming(info) &&
               !(keepHeld && info.media_status == PJSUA_CALL_MEDIA_LOCAL_HOLD);
    });
}

bool hangupIncoming() {
    return hangupCallsWhere([](const pjsua_call_info& info) { return isRingingIncoming(info); });
}

void hangupOutgoing() {
    hangupCallsWhere([](const pjsua_call_info& info) {
        // The stack's states are ordered, and those below CONFIRMED are the ones in which the call
        // is still being set up.
        return info.role == PJSIP_ROLE_UAC && info.state < PJSIP_INV_STATE_CONFIRMED;
    });
}

void holdCall(const pjsua_call_info& info) {
    const WakeEngineOnReturn wake;
    if (!engineStarted)
        return;
    // Holding one member holds the whole conference, or the others would go on talking to each
    // other. Members already on hold are skipped, which saves a needless re-INVITE.
    if (isInConference(info.id)) {
        pjsua_call_id ids[PJSUA_MAX_CALLS];
        const int count = enumCalls(ids);
        for (int i = 0; i < count; ++i) {
            pjsua_call_info other;
            if (ids[i] != info.id && isInConference(ids[i]) && callInfoOf(ids[i], other) &&
                other.state == PJSIP_INV_STATE_CONFIRMED && !mediaHeld(other))
                pjsua_call_set_hold(ids[i], nullptr);
        }
    }
    if (info.state == PJSIP_INV_STATE_CONFIRMED && !mediaHeld(info))
        pjsua_call_set_hold(info.id, nullptr);
}

void resumeCall(const pjsua_call_info& info) {
    const WakeEngineOnReturn wake;
    if (!engineStarted)
        return;
    const SettingsStore& store = settingsStore();
    const bool thisInConference = isInConference(info.id);
    pjsua_call_id ids[PJSUA_MAX_CALLS];
    const int count = enumCalls(ids);
    for (int i = 0; i < count; ++i) {
        pjsua_call_info other;
        // Calls that are still dialling or ringing have no established session to hold or resume,
        // so they are passed over.
        if (ids[i] == info.id || !callInfoOf(ids[i], other) ||
            other.state != PJSIP_INV_STATE_CONFIRMED)
            continue;
        // The other members of this call's conference come back with it; an
        // active one stays as it is (holding it would split the conference).
        if (thisInConference && isInConference(ids[i])) {
            if (mediaHeld(other))
                pjsua_call_reinvite(ids[i], PJSUA_CALL_UNHOLD, nullptr);
        } else if (!mediaHeld(other) && (store.singleMode || !store.AC)) {
            pjsua_call_set_hold(ids[i], nullptr);
        }
    }
    if (info.state == PJSIP_INV_STATE_CONFIRMED && mediaHeld(info))
        pjsua_call_reinvite(info.id, PJSUA_CALL_UNHOLD, nullptr);
}

void toggleHold() {
    pjsua_call_info info;
    if (!engineStarted || !callInfoOf(currentCallId(), info) ||
        info.state != PJSIP_INV_STATE_CONFIRMED)
        return;
    if (mediaHeld(info))
        resumeCall(info);
    else
        holdCall(info);
}

// Links the call's slot with that of each other member. Bridge connections run one way, so a pair
// needs two of them: a third call joining two members adds four. Calls without the inConference
// flag are ignored, so the flag has to be set before this is called.
void joinConference(const pjsua_call_info& info) {
    if (!engineStarted || !isInConference(info.id))
        return;
    CallData* self = callDataOf(info.id);
    pjsua_call_id ids[PJSUA_MAX_CALLS];
    const int count = enumCalls(ids);
    const pjsua_conf_port_id slot = pjsua_call_get_conf_port(info.id);
    for (int i = 0; i < count; ++i) {
        if (ids[i] == info.id || !pjsua_call_has_media(ids[i]) || !isInConference(ids[i]))
            continue;
        const pjsua_conf_port_id otherSlot = pjsua_call_get_conf_port(ids[i]);
        if (slot != PJSUA_INVALID_ID && otherSlot != PJSUA_INVALID_ID) {
            pjsua_conf_connect(slot, otherSlot);
            pjsua_conf_connect(otherSlot, slot);
        }
        CallData* other = callDataOf(ids[i]);
        int otherRecorder = -1;
        if (other) {
            // The two records are locked one after the other, never together, so two threads
            // joining calls in opposite order cannot block each other.
            CallDataLock guard(other->lock);
            otherRecorder = other->recorderId;
        }
        int selfRecorder = -1;
        if (self) {
            CallDataLock guard(self->lock);
            selfRecorder = self->recorderId;
        }
        // Recording spreads through the conference: if one of the two calls has a recorder and the
        // other has none, a start is requested for the one without.
        if (otherRecorder >= 0 && selfRecorder < 0)
            postEngineEvent(new CallRecordingEvent({info.id, true}));
        else if (selfRecorder >= 0 && otherRecorder < 0)
            postEngineEvent(new CallRecordingEvent({ids[i], true}));
        postTabUpdate(ids[i]);
    }
    postTabUpdate(info.id);
}

// Cuts the sound between this call and the other members. With keepFlag only the connections go;
// the call stays a member by its flag, and the tabs are not refreshed.
void leaveConference(const pjsua_call_info& info, CallData* data, bool keepFlag) {
    if (!engineStarted || !data)
        return;
    {
        CallDataLock guard(data->lock);
        if (!data->inConference)
            return;
    }
    postEngineEvent(new CallRecordingEvent({info.id, false}));
    const pjsua_conf_port_id slot = pjsua_call_get_conf_port(info.id);
    pjsua_call_id ids[PJSUA_MAX_CALLS];
    const int count = enumCalls(ids);
    int remaining = 0;
    int lastMember = -1;
    for (int i = 0; i < count; ++i) {
        if (ids[i] == info.id || !isInConference(ids[i]))
            continue;
        const pjsua_conf_port_id otherSlot = pjsua_call_get_conf_port(ids[i]);
        if (slot != PJSUA_INVALID_ID && otherSlot != PJSUA_INVALID_ID) {
            pjsua_conf_disconnect(slot, otherSlot);
            pjsua_conf_disconnect(otherSlot, slot);
        }
        if (!keepFlag)
            postTabUpdate(ids[i]);
        ++remaining;
        lastMember = ids[i];
    }
    // A single remaining member is no conference, so it loses its flag as well. When one of three
    // calls leaves, two remain and keep theirs; when the next one leaves, the last is cleared
    // here.
    if (remaining == 1 && !keepFlag) {
        if (CallData* other = callDataOf(lastMember)) {
            CallDataLock guard(other->lock);
            other->inConference = false;
        }
        postTabUpdate(info.id);
    }
    if (!keepFlag) {
        CallDataLock guard(data->lock);
        data->inConference = false;
    }
}

void mergeCall(int otherCallId) {
    const int callId = currentCallId();
    if (!engineStarted || callId < 0 || !pjsua_call_is_active(otherCallId))
        return;
    // Both calls are flagged first, because joinConference connects flagged calls only and
    // resumeCall would otherwise treat them as unrelated.
    for (int id : {callId, otherCallId}) {
        CallData* data = ensureCallData(id);
        CallDataLock guard(data->lock);
        data->inConference = true;
    }
    pjsua_call_info info;
    if (callInfoOf(callId, info))
        joinConference(info);
    if (callInfoOf(otherCallId, info))
        resumeCall(info);
}

void mergeAll() {
    const int callId = currentCallId();
    if (!engineStarted || callId < 0)
        return;
    pjsua_call_id ids[PJSUA_MAX_CALLS];
    const int count = enumCalls(ids);
    for (int i = 0; i < count; ++i)
        if (ids[i] != callId)
            mergeCall(ids[i]);
}

void separateCall() {
    pjsua_call_info info;
    const int callId = currentCallId();
    if (!engineStarted || !callInfoOf(callId, info))
        return;
    // The flag has to go before the resume: with it still set, resumeCall would bring the former
    // partners back from hold along with this call.
    leaveConference(info, callDataOf(callId), false);
    resumeCall(info);
}

void separateAll() {
    pjsua_call_info info;
    const int callId = currentCallId();
    if (!engineStarted || !callInfoOf(callId, info))
        return;
    // Done while the flags are still set, so that the hold reaches all connected members.
    holdCall(info);
    pjsua_call_id ids[PJSUA_MAX_CALLS];
    const int count = enumCalls(ids);
    for (int i = 0; i < count; ++i) {
        pjsua_call_info other;
        // The others leave one by one. With current call 0 and members 1 and 2, the first
        // departure leaves two members; the second leaves only call 0, whose flag leaveConference
        // then clears.
        if (ids[i] != callId && callInfoOf(ids[i], other))
            leaveConference(other, callDataOf(ids[i]), false);
    }
}

void disconnectFromConference() {
    // Hangs up this one call, whereas endCall would take the other members down with it.
    hangupCall(currentCallId());
}

// Mode 0 is a blind transfer, 1 an attended one, 2 an invitation to the conference and 3 the
// forwarding of an incoming call. Only mode 3 uses callId; the others work on the call of the
// current tab and need a number.
bool transferCall(int mode, const QString& numberIn, int callId) {
    const WakeEngineOnReturn wake;
    if (!engineStarted)
        return false;
    const SettingsStore& store = settingsStore();
    if (mode == 3) {
        const QString number = numberIn.isEmpty() ? store.forwardingNumber : numberIn;
        if (number.isEmpty())
            return false;
        const QString uri = buildUri(number);
        pjsua_call_info info;
        MessageData data;
        // A 302 reply tells the caller to try elsewhere, and its Contact header names the new
        // address.
        data.addHeader(QStringLiteral("Contact"), uri);
        if (callInfoOf(callId, info))
            data.addHeader(QStringLiteral("Diversion"), uri);
        return pjsua_call_answer(callId, 302, nullptr, data.get()) == PJ_SUCCESS;
    }
    const CallTab* tab = callTabs().current();
    if (numberIn.isEmpty() || !tab || tab->callId < 0)
        return false;
    const int current = tab->callId;
    // Both numbers pass through the same two functions, so they are compared as user and host and
    // not as they were typed.
    const ParsedUri target = parseUri(buildUri(numberIn));
    const ParsedUri tabParty = parseUri(buildUri(tab->number));
    const auto address = [](const ParsedUri& uri) {
        return uri.user.isEmpty() ? uri.host : uri.user + u'@' + uri.host;
    };
    if (address(target) == address(tabParty)) {
        // The mode has not been checked yet at this point, so qBound keeps the index inside the
        // table.
        static const char* const modes[] = {"Blind Transfer", "Attended Transfer",
                                            "Invite to Conference"};
        engineUi().showTrayBalloon(
            translate(QString::fromLatin1(modes[qBound(0, mode, 2)])),
            translate(QStringLiteral("You already have an active call with this number.")), false);
        return false;
    }
    if (mode == 0 || mode == 1) {
        if (isInConference(current))
            return false;
        if (mode == 1) {
            // With a feature code the exchange does the transfer, and the code and number are sent
            // as one string of tones: "*2" and "201" give "*2201". Otherwise a second call has to
            // be placed beside the first, which single-call mode rules out.
            if (store.enableFeatureCodeAT && !store.featureCodeAT.isEmpty())
                sendDtmf(store.featureCodeAT + numberIn, current, true);
            else if (store.singleMode)
                engineUi().showErrorBox(translate(
                    QStringLiteral("Attended transfer is not available in single-call mode. "
                                   "Disable this mode or use PBX feature codes.")));
            else
                placeCall(numberIn);
        } else if (store.enableFeatureCodeBT && !store.featureCodeBT.isEmpty()) {
            sendDtmf(store.featureCodeBT + numberIn, current, true);
        } else {
            const QByteArray uri = buildUri(numberIn).toUtf8();
            pj_str_t dest = pj_str(const_cast<char*>(uri.constData()));
            pjsua_call_xfer(current, &dest, nullptr);
        }
        return true;
    }
    if (mode != 2)
        return false;
    // Invite to conference: a new tab calls the number with the conference headers.
    const PreparedCall prepared = prepareCall(numberIn);
    const ParsedUri remote = parseUri(prepared.uri);
    const QString key = tabNumberKey(remote.user, remote.host);
    // A tab that already has a call is not taken over for the invitation.
    if (CallTab* existing = callTabs().find(key); existing && existing->callId >= 0)
        return false;
    pjsua_call_info info;
    if (callInfoOf(current, info))
        resumeCall(info);
    CallData* currentData = ensureCallData(current);
    {
        CallDataLock guard(currentData->lock);
        // Set before dialling, so that makeCall finds this call among the members and names it in
        // the invitation.
        currentData->inConference = true;
    }
    CallTab* newTab = callTabs().find(key);
    if (!newTab) {
        CallTab fresh;
        fresh.number = key;
        fresh.host = remote.host;
        fresh.parameters = remote.parameters;
        fresh.name = callUi().contactName(remote.user);
        newTab = &callTabs().add(std::move(fresh), true);
    } else {
        callTabs().select(*newTab);
    }
    newTab->dtmfPart = prepared.dtmfSuffix;
    auto* data = new CallData;
    // No lock is needed yet, as no other thread knows the new record.
    data->inConference = true;
    if (callFromTab(false, data))
        return true;
    if (!data->rejected)
        delete data;
    CallDataLock guard(currentData->lock);
    currentData->inConference = false;
    return false;
}

// Asks the party of callId to replace our call with the other party, which connects the two
// directly. True means that the request was sent, not that the transfer has succeeded.
bool transferToCall(int callId, int otherCallId) {
    const WakeEngineOnReturn wake;
    if (!engineStarted || !pjsua_call_is_active(otherCallId))
        return false;
    return pjsua_call_xfer_replaces(callId, otherCallId, 0, nullptr) == PJ_SUCCESS;
}

void armDurationTimer(CallData& data, int callId) {
    const WakeEngineOnReturn wake;
    {
        CallDataLock guard(data.lock);
        // The id doubles as the armed mark, so a second request while the timer runs neither
        // restarts nor extends it.
        if (data.durationTimer.id != -1)
            return;
        pj_timer_entry_init(&data.durationTimer, callId, nullptr, durationTimerFired);
    }
    // Scheduled with the record unlocked: the timer heap is the stack's.
    pj_time_val delay{settingsStore().autoHangUpTime, 0};
    if (pjsua_schedule_timer(&data.durationTimer, &delay) != PJ_SUCCESS) {
        CallDataLock guard(data.lock);
        // Without this the record would look armed for good and later attempts would return early.
        data.durationTimer.id = -1;
    }
}

void cancelDurationTimer(CallData& data) {
    const WakeEngineOnReturn wake;
    {
        CallDataLock guard(data.lock);
        if (data.durationTimer.id == -1)
            return;
        // Cleared before the entry leaves the heap: a timer that fires in between finds -1 and
        // hangs up nothing.
        data.durationTimer.id = -1;
    }
    // Also while the stack stops (its reports of the last calls): the heap
    // lives as long as the endpoint.
    if (pjsua_get_pjsip_endpt())
        pjsua_cancel_timer(&data.durationTimer);
}

} // namespace tallux
