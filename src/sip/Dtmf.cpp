// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Dtmf.h"

#include "app/SettingsStore.h"
#include "devices/Recorders.h"
#include "devices/SoundDevice.h"
#include "sip/CallData.h"
#include "sip/CallOperations.h"
#include "sip/CallTimers.h"
#include "sip/CallUi.h"
#include "sip/Engine.h"
#include "sip/EngineLog.h"
#include "sip/EngineState.h"
#include "sip/MessageData.h"

#include <QTimer>

#include <algorithm>
#include <vector>

namespace tallux {

// A tone port on the conference bridge, owned either by g_shared or by a call's record. The bridge
// connections are remembered here so that playTones() makes each one only once.
struct ToneGenerator {
    pj_pool_t* pool = nullptr;
    pjmedia_port* port = nullptr;
    pjsua_conf_port_id slot = PJSUA_INVALID_ID;
    // Invalid means not connected to a recorder.
    pjsua_conf_port_id recorderSlot = PJSUA_INVALID_ID;
    bool connectedToCall = false;
    // Digits handed to the generator since it was last idle: its queue
    // empties only once every digit has played.
    int queued = 0;
};

namespace {

// Limit for one playTones() call; longer input is cut.
constexpr int kMaxTones = 16;
// The generator's own queue; a digit more is refused (or, in a build with
// assertions, aborts the program).
constexpr int kToneQueueRoom = PJMEDIA_TONEGEN_MAX_DIGITS;

ToneGenerator* g_shared = nullptr;
// Call generators with tones still playing, as plain pointers without ownership.
// destroyGenerator() must take a generator out before freeing it, or busyTick() would read freed
// memory.
std::vector<ToneGenerator*> g_busy;

// Returns null on failure, with everything made so far released. On success the generator is
// already connected to slot 0, the sound device, so the user hears its tones.
ToneGenerator* createGenerator() {
    auto* generator = new ToneGenerator;
    generator->pool = pjsua_pool_create("corv_tonegen", 512, 512);
    if (!generator->pool ||
        pjmedia_tonegen_create(generator->pool, 8000, 1, 64, 16, 0, &generator->port) !=
            PJ_SUCCESS ||
        pjsua_conf_add_port(generator->pool, generator->port, &generator->slot) != PJ_SUCCESS) {
        // The port's memory comes from the pool, so the port is destroyed before the pool is
        // released.
        if (generator->port)
            pjmedia_port_destroy(generator->port);
        if (generator->pool)
            pj_pool_release(generator->pool);
        delete generator;
        return nullptr;
    }
    pjsua_conf_connect(generator->slot, 0);
    return generator;
}

void destroyGenerator(ToneGenerator* generator) {
    if (!generator)
        return;
    g_busy.erase(std::remove(g_busy.begin(), g_busy.end(), generator), g_busy.end());
    // The port, slot and pool belong to the stack and are touched only while the engine runs;
    // otherwise just the struct is freed.
    if (engineStarted) {
        // Off the bridge first, so that the bridge no longer reads from the port when it is
        // destroyed.
        pjsua_conf_remove_port(generator->slot);
        pjmedia_port_destroy(generator->port);
        pj_pool_release(generator->pool);
    }
    delete generator;
}

bool mediaActive(int callId) {
    pjsua_call_info info;
    return pjsua_call_get_info(callId, &info) == PJ_SUCCESS &&
           info.media_status == PJSUA_CALL_MEDIA_ACTIVE;
}

// Drops the generators that have finished. Only when none is left does it stop the timer and
// restore the microphone, so one call's tones ending does not unmute it during another's.
void busyTick() {
    g_busy.erase(std::remove_if(g_busy.begin(), g_busy.end(),
                                [](ToneGenerator* g) { return !pjmedia_tonegen_is_busy(g->port); }),
                 g_busy.end());
    if (g_busy.empty()) {
        callTimers().toneBusy.stop();
        callUi().applyAudioLevels(); // the microphone was lowered while tones played
    }
}

// Frees the shared generator once it is silent; the next local tone creates a new one.
void sharedIdle() {
    if (g_shared && !pjmedia_tonegen_is_busy(g_shared->port)) {
        destroyGenerator(g_shared);
        g_shared = nullptr;
    }
}

// Sends the digits up to the next comma and keeps the rest. "12,34" sends "12", leaves "34" and
// starts the timer with 2 * 200 + 1000 = 1400 ms. A leading comma sends nothing and just waits
// 1000 ms. If the call is no longer active, the queue is left as it is.
void sendQueuedDigits(int callId) {
    CallData* call = callDataOf(callId);
    if (!call || !pjsua_call_is_active(callId))
        return;
    QString digits;
    {
        CallDataLock guard(call->lock);
        const qsizetype comma = call->dtmfQueue.indexOf(QLatin1Char(','));
        digits = call->dtmfQueue.left(comma < 0 ? call->dtmfQueue.size() : comma);
        call->dtmfQueue = comma < 0 ? QString() : call->dtmfQueue.mid(comma + 1);
        if (!call->dtmfQueue.isEmpty())
            callTimers().startDtmfQueue(callId, int(digits.size()) * 200 + 1000);
    }
    // Sent after the lock is released, since sendDtmf() calls the stack and playTones() takes the
    // same lock.
    if (!digits.isEmpty())
        sendDtmf(digits, callId, false);
}

} // namespace

// Finds or creates the generator, brings its bridge connections in line with the call, then queues
// as many digits as fit. A call without active media plays nothing.
void playTones(int callId, const QString& digits, bool toCall) {
    if (!engineStarted)
        return;
    ToneGenerator* generator = nullptr;
    CallData* call = nullptr;
    if (callId >= 0) {
        if (!mediaActive(callId))
            return;
        call = ensureCallData(callId);
        // The generator lives on this thread; the record's lock only guards
        // the fields, never a stack call (the stack's threads lock the other way).
        int recorderId = -1;
        {
            CallDataLock guard(call->lock);
            generator = call->toneGenerator;
            recorderId = call->recorderId;
        }
        if (!generator) {
            generator = createGenerator();
            if (!generator)
                return;
            CallDataLock guard(call->lock);
            call->toneGenerator = generator;
        }
        const pjsua_conf_port_id callSlot = pjsua_call_get_conf_port(callId);
        // Lets the recording contain the tones. The slot stays set until
        // disconnectTonesFromRecorder() clears it, so a later recording can be connected in turn.
        if (recorderId >= 0 && generator->recorderSlot == PJSUA_INVALID_ID) {
            generator->recorderSlot = recorderSlot(recorderId);
            pjsua_conf_connect(generator->slot, generator->recorderSlot);
        }
        // The connection to the call outlasts a single playback, so it is compared with toCall
        // each time. Otherwise tones meant only for the user would still reach the other party
        // after an in-band send.
        if (toCall && !generator->connectedToCall) {
            pjsua_conf_connect(generator->slot, callSlot);
            generator->connectedToCall = true;
        } else if (!toCall && generator->connectedToCall) {
            pjsua_conf_disconnect(generator->slot, callSlot);
            generator->connectedToCall = false;
        }
    } else {
        if (!g_shared)
            g_shared = createGenerator();
        generator = g_shared;
        if (!generator)
            return;
    }

    // The count only grows while the generator is busy, so it can be reset only here, when the
    // queue is known to be empty.
    if (!pjmedia_tonegen_is_busy(generator->port))
        generator->queued = 0;
    // Two limits apply in turn. If the queue held 32 digits and 20 were counted, 20 new digits
    // would first be cut to 16, then to the 12 that fit, and the other 4 would be logged as not
    // played.
    const QString wanted = digits.left(kMaxTones);
    // A peer may send digits faster than they play: what finds no room is dropped.
    const qsizetype room = kToneQueueRoom - generator->queued;
    if (wanted.size() > room)
        logInfo(QStringLiteral("DTMF tone queue full: %1 digit(s) not played")
                    .arg(wanted.size() - std::max<qsizetype>(room, 0)));
    std::vector<pjmedia_tone_digit> tones;
    for (QChar c : wanted.left(std::max<qsizetype>(room, 0))) {
        pjmedia_tone_digit tone{};
        tone.digit = char(c.toLatin1());
        // Tones in a call take 160 + 50 = 210 ms per digit, and the pause keeps repeated digits
        // apart. Local key tones are 80 ms without a pause.
        tone.on_msec = short(callId >= 0 ? 160 : 80);
        tone.off_msec = short(callId >= 0 ? 50 : 0);
        // Volume 0 selects the generator's default.
        tone.volume = short(callId >= 0 ? 0 : 3073);
        tones.push_back(tone);
    }
    // Leaves before the microphone is muted below, as there would be no tones to wait for.
    if (tones.empty())
        return;
    if (pjmedia_tonegen_play_digits(generator->port, unsigned(tones.size()), tones.data(), 0) !=
        PJ_SUCCESS)
        return;
    // Counted only after the generator has accepted the digits, so a refused batch takes no room.
    generator->queued += int(tones.size());

    // The microphone stays muted until busyTick() finds every call generator idle, so the timer
    // has to be started along with the mute. A generator that is already listed is not added
    // twice.
    if (callId >= 0) {
        // The voice must not mix into the tones.
        pjsua_conf_adjust_rx_level(0, 0.0f);
        if (std::find(g_busy.begin(), g_busy.end(), generator) == g_busy.end())
            g_busy.push_back(generator);
        callTimers().toneBusy.start(800);
    } else {
        callTimers().sharedTone.start(5000);
    }
}

// Picks the way to send from DTMFMethod and then decides whether tones are played too. Without a
// call the digits are at most heard locally and nothing is sent.
void sendDtmf(const QString& digits, int callId, bool silent) {
    const WakeEngineOnReturn wake;
    if (!engineStarted || digits.isEmpty())
        return;
    const SettingsStore& store = settingsStore();
    if (callId < 0) {
        if (store.localDTMF) {
            openSoundDevice(soundDeviceNumbers().playback);
            playTones(-1, digits, false);
        }
        return;
    }
    if (!mediaActive(callId))
        return;
    bool inBand = false;
    // The stack string only points at these bytes, so they must live until the last use of text.
    const QByteArray bytes = digits.toLatin1();
    pj_str_t text = pj_str(const_cast<char*>(bytes.constData()));
    switch (store.DTMFMethod) {
    case 1:
        inBand = true;
        break;
    case 2:
        pjsua_call_dial_dtmf(callId, &text);
        break;
    case 3:
        sendDtmfInfo(callId, digits);
        break;
    // Any other value tries RFC 2833 events first and falls back to tones in the audio when the
    // stack refuses them. Method 2 has no such fallback.
    default:
        inBand = pjsua_call_dial_dtmf(callId, &text) != PJ_SUCCESS;
        break;
    }
    // In-band digits are played even when silent, because there the tones themselves are the
    // transmission. Otherwise the tones are only for the user and are kept out of the call's
    // audio.
    if (!silent || inBand)
        playTones(callId, digits, inBand);
}

void sendDtmfInfo(int callId, const QString& digits) {
    const WakeEngineOnReturn wake;
    if (callId < 0) {
        logInfo(QStringLiteral("No current call"));
        return;
    }
    pjsua_call_info info;
    if (pjsua_call_get_info(callId, &info) != PJ_SUCCESS)
        return;
    static const pj_str_t method = pj_str(const_cast<char*>("INFO"));
    // Each digit gets a fresh message with its own body; for 5 that is Signal=5 and Duration=160
    // on two lines. Digits sent before a failure are not taken back.
    for (QChar digit : digits) {
        MessageData data;
        prepareMessageData(info.acc_id, data);
        data.setBody(QStringLiteral("application/dtmf-relay"),
                     QStringLiteral("Signal=%1\r\nDuration=160").arg(digit));
        if (pjsua_call_send_request(callId, &method, data.get()) != PJ_SUCCESS)
            break;
    }
}

void startDtmfQueue(int callId) {
    callTimers().startDtmfQueue(callId, 1000);
}

// The pointer is taken out of the record under the lock and destroyed after it, since destroying
// calls the stack. A second call finds null and does nothing.
void destroyToneGenerator(CallData& call) {
    ToneGenerator* generator = nullptr;
    {
        CallDataLock guard(call.lock);
        std::swap(generator, call.toneGenerator);
    }
    destroyGenerator(generator);
}

// The generator keeps playing to its other connections; only the one to the recorder is cut. Does
// nothing if no tones were played during the recording.
void disconnectTonesFromRecorder(CallData& call) {
    ToneGenerator* generator = nullptr;
    {
        CallDataLock guard(call.lock);
        generator = call.toneGenerator;
    }
    if (!generator || generator->recorderSlot == PJSUA_INVALID_ID)
        return;
    pjsua_conf_disconnect(generator->slot, generator->recorderSlot);
    generator->recorderSlot = PJSUA_INVALID_ID;
}

// Frees only the shared generator. Those of calls belong to their records and end through
// destroyToneGenerator(); here they just leave the busy list.
void stopAllTones() {
    g_busy.clear();
    destroyGenerator(g_shared);
    g_shared = nullptr;
}

void onToneBusyTick() {
    busyTick();
}
void onSharedToneIdle() {
    sharedIdle();
}
void onDtmfQueueTimer(int callId) {
    sendQueuedDigits(callId);
}

} // namespace tallux
