// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/AnswerCall.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "devices/SoundDevice.h"
#include "sip/CallData.h"
#include "sip/CallEvents.h"
#include "sip/CallQueries.h"
#include "sip/CallSetting.h"
#include "sip/CallTabs.h"
#include "sip/CallTimers.h"
#include "sip/CallUi.h"
#include "sip/EndCall.h"
#include "sip/Engine.h"
#include "sip/EngineEvents.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"

namespace tallux {

namespace {
// Decides whether an incoming call is answered and carries the answer out. autoAnswer and
// answerRinging do not answer by themselves: they post an event, and answerCall does the work with
// the stack and the windows. When a beep comes first, the call id waits here until onPlaybackDone
// takes it and runs autoAnswer again, so the rules and the ringing state are checked against the
// situation after the beep.
int g_pendingAnswerCallId = -1; // auto-answer waiting for its beep to end
} // namespace

void answerCall(int callId, int code) {
    const WakeEngineOnReturn wake;
    pjsua_call_info info;
    if (!engineStarted || !stackCallInfo(callId, info) || !isRingingIncoming(info))
        return;
    // A code of -486 sends status 486 and leaves other calls and the sound device alone; zero or
    // more accepts with 200.
    if (code < 0) {
        pjsua_call_answer(callId, unsigned(-code), nullptr, nullptr);
        return;
    }
    if (settingsStore().singleMode)
        hangupAll(false);
    openSoundDevice(soundDeviceNumbers().playback);
    const pjsua_call_setting setting = voiceCallSetting();
    if (pjsua_call_answer2(callId, &setting, 200, nullptr, nullptr) == PJ_SUCCESS)
        callTimers().setLastAnsweredCallId(
            QString::fromUtf8(info.call_id.ptr, int(info.call_id.slen)));
    callUi().closeIncomingWindow(callId);

    // Copied out under the lock, so that it is not held during the calls to the user interface.
    bool answeredNow = false;
    QString name;
    if (CallData* data = callDataOf(callId)) {
        CallDataLock guard(data->lock);
        answeredNow = data->answerNow;
        name = data->displayName;
    }
    if (answeredNow && !settingsStore().bringToFrontOnIncoming &&
        !callUi().mainWindowIsForeground())
        engineUi().showTrayBalloon(name, translate(QStringLiteral("Auto Answer")), false);
    else
        callUi().bringMainWindowForward();
}

bool autoAnswer(int callId, bool afterBeep) {
    const SettingsStore& store = settingsStore();
    if (!engineStarted)
        return false;
    // Any setting but "all" looks at the calls in the other tabs. With "hold", a connected call
    // that is not held blocks the answer; otherwise any call that is not itself ringing in does.
    // One held call therefore lets "hold" answer, but not the stricter rule.
    if (store.autoAnswerCalls != QLatin1String("all")) {
        const bool holdRule = store.autoAnswerCalls == QLatin1String("hold");
        CallTabs& tabs = callTabs();
        for (int i = 0; i < tabs.count(); ++i) {
            pjsua_call_info info;
            if (tabs.at(i).callId == callId || !stackCallInfo(tabs.at(i).callId, info))
                continue;
            if (holdRule ? (info.state == PJSIP_INV_STATE_CONFIRMED && !isMediaHeld(info))
                         : !isRingingIncoming(info))
                return false;
        }
    }
    // True here means that the answer is under way, not that the call is answered.
    if (!afterBeep && store.localDTMF) {
        g_pendingAnswerCallId = callId;
        callUi().playSound(kCallWaitingSound, true);
        return true;
    }
    pjsua_call_info info;
    if (!stackCallInfo(callId, info) || !isRingingIncoming(info))
        return false;
    CallData* data = ensureCallData(callId);
    {
        CallDataLock guard(data->lock);
        // Set before the event is posted, because answerCall reads it to choose between the
        // balloon and raising the window.
        data->answerNow = true;
    }
    postEngineEvent(new CallAnswerEvent({callId, int(info.rem_vid_cnt)}));
    return true;
}

void onPlaybackDone() {
    const int callId = g_pendingAnswerCallId;
    // Cleared before going on, so the end of a later, unrelated sound does not answer this call
    // again.
    g_pendingAnswerCallId = -1;
    if (callId >= 0)
        autoAnswer(callId, true);
}

bool answerRinging() {
    if (!engineStarted)
        return false;
    bool found = false;
    forEachCall([&](const pjsua_call_info& info) {
        if (!isRingingIncoming(info))
            return true;
        postEngineEvent(new CallAnswerEvent({info.id, 0}));
        found = true;
        return false;
    });
    return found;
}

} // namespace tallux
