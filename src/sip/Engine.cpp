// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Engine.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "devices/DeviceChoice.h"
#include "devices/DeviceRefresh.h"
#include "devices/Headset.h"
#include "devices/Recorders.h"
#include "devices/SoundServerDevices.h"
#include "devices/Sounds.h"
#include "devices/StackWake.h"
#include "sip/Accounts.h"
#include "sip/AnonymousFrom.h"
#include "sip/CallData.h"
#include "sip/CallQueries.h"
#include "sip/CallRequestLimit.h"
#include "sip/CallState.h"
#include "sip/CallStatusLine.h"
#include "sip/CallTabs.h"
#include "sip/CallTimers.h"
#include "sip/Codecs.h"
#include "sip/Dtmf.h"
#include "sip/EngineConfig.h"
#include "sip/EngineEvents.h"
#include "sip/EngineLog.h"
#include "sip/EngineUi.h"
#include "sip/FallbackResponder.h"
#include "sip/PresenceUi.h"
#include "sip/Ringback.h"
#include "sip/StackCallbacks.h"
#include "sip/StackSettings.h"
#include "sip/Transports.h"

#include <QElapsedTimer>
#include <QThread>

#include <pjsua-lib/pjsua.h>
// Calls that do not end in time are terminated through their session.
#include <pjsua-lib/pjsua_internal.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

namespace tallux {

namespace {

// The stack runs without worker threads of its own; this one thread handles
// its events. It sleeps until a socket of the stack is ready, one of the
// stack's timers is due, or another thread wakes it, so an idle phone hardly
// ever wakes up. It waits on its own: on the stack's epoll set (readable
// whenever a socket of the stack is) and a wake-up descriptor, for as long
// as the stack's earliest timer allows, then lets the stack handle what
// came without waiting in there. Another thread that asks something of the
// stack wakes it (wakeEngine); a timer another thread armed earlier than the
// thread's wake-up does too (wakeEngineForTimers), so nothing waits for a
// wait computed before it existed.
class EventThread {
public:
    void start() {
        m_quit = false;
        m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        pj_ioqueue_t* queue = pjsip_endpt_get_ioqueue(pjsua_get_pjsip_endpt());
        // "epoll[0x1]": the flags it runs with follow the name.
        const bool epoll = std::strncmp(pj_ioqueue_name(), "epoll", 5) == 0;
        const auto* handle =
            epoll ? static_cast<const int*>(pj_ioqueue_get_os_handle(queue)) : nullptr;
        m_sockets = handle ? *handle : -1;
        m_thread = std::thread([this] {
            pj_thread_desc desc{};
            pj_thread_t* self = nullptr;
            pj_thread_register("tallux-events", desc, &self);
            if (m_sockets < 0 || m_wake < 0) {
                // Another queue than epoll: the stack waits, briefly enough to stop.
                while (!m_quit)
                    pjsua_handle_events(kFallbackWaitMs);
                return;
            }
            bool backOff = false;
            while (!m_quit) {
                // Set before the timers are read: a timer armed meanwhile wakes us.
                m_wakeAt = std::numeric_limits<qint64>::max();
                const int wait = backOff ? std::min(msUntilTimer(), kBackOffMs) : msUntilTimer();
                pj_time_val now;
                pj_gettickcount(&now);
                m_wakeAt = PJ_TIME_VAL_MSEC(now) + wait;
                pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_sockets, POLLIN, 0}};
                // While ready sockets are left unhandled (one closed, one whose
                // reader comes later), only the wake-up and the timers count.
                const int ready = poll(fds, backOff ? 1 : 2, wait);
                m_wakeAt = 0; // handling: the next wait is computed afresh
                if (fds[0].revents & POLLIN) {
                    std::uint64_t count = 0;
                    (void)!read(m_wake, &count, sizeof count);
                }
                const bool socketsReady = !backOff && ready > 0 && (fds[1].revents & POLLIN);
                const int handled = pjsua_handle_events(0);
                backOff = socketsReady && handled <= 0;
            }
        });
    }
    // The wait ends at once, so that it starts again with the stack's
    // timers as they are now (one scheduled from another thread included).
    void wake() {
        if (m_wake >= 0) {
            const std::uint64_t one = 1;
            (void)!write(m_wake, &one, sizeof one);
        }
    }
    // Wakes the thread when the stack's earliest timer comes before the
    // moment it means to wake up.
    void wakeForTimers() {
        const qint64 wakeAt = m_wakeAt;
        if (wakeAt == 0 || !m_thread.joinable())
            return;
        pj_timer_heap_t* timers = pjsip_endpt_get_timer_heap(pjsua_get_pjsip_endpt());
        pj_time_val earliest;
        if (timers && pj_timer_heap_count(timers) > 0 &&
            pj_timer_heap_earliest_time(timers, &earliest) == PJ_SUCCESS &&
            PJ_TIME_VAL_MSEC(earliest) < wakeAt)
            wake();
    }
    void stop() {
        m_quit = true;
        wake();
        if (m_thread.joinable())
            m_thread.join();
        if (m_wake >= 0) {
            close(m_wake);
            m_wake = -1;
        }
        m_sockets = -1;
        m_wakeAt = 0;
    }

private:
    // Milliseconds until the stack's earliest timer, at most kLongestWaitMs.
    static int msUntilTimer() {
        pj_timer_heap_t* timers = pjsip_endpt_get_timer_heap(pjsua_get_pjsip_endpt());
        pj_time_val earliest;
        if (!timers || pj_timer_heap_count(timers) == 0 ||
            pj_timer_heap_earliest_time(timers, &earliest) != PJ_SUCCESS)
            return kLongestWaitMs;
        pj_time_val now;
        pj_gettickcount(&now);
        const qint64 left = PJ_TIME_VAL_MSEC(earliest) - PJ_TIME_VAL_MSEC(now);
        return int(std::clamp<qint64>(left, 0, kLongestWaitMs));
    }

    static constexpr int kLongestWaitMs = 30000;
    static constexpr int kBackOffMs = 10;
    static constexpr unsigned kFallbackWaitMs = 100;

    std::atomic<bool> m_quit{false};
    std::atomic<qint64> m_wakeAt{0}; // tick count in ms; 0 while awake
    std::thread m_thread;
    int m_wake = -1;
    int m_sockets = -1;
};

EventThread g_events;

// How long the calls may take to end before the stack stops.
constexpr int kCallEndWaitMs = 1000;

// Calls end as a user ending them would end them (BYE, CANCEL, a refusal),
// with the engine still running, and their reports are handled, so the call
// log has every call and its end. A peer that does not answer in time has
// its call ended here without waiting.
void endCallsBeforeStop() {
    if (pjsua_call_get_count() == 0)
        return;
    pjsua_call_hangup_all();
    wakeEngine();
    QElapsedTimer clock;
    clock.start();
    while (pjsua_call_get_count() > 0 && clock.elapsed() < kCallEndWaitMs) {
        deliverEngineEvents();
        QThread::msleep(5);
    }
    forEachCall([](const pjsua_call_info& info) {
        pjsua_call* call = nullptr;
        pjsip_dialog* dialog = nullptr;
        if (acquire_call("endCallsBeforeStop", info.id, &call, &dialog) != PJ_SUCCESS)
            return;
        if (call->inv)
            pjsip_inv_terminate(call->inv, PJSIP_SC_REQUEST_TERMINATED, PJ_TRUE);
        pjsip_dlg_dec_lock(dialog);
    });
    deliverEngineEvents();
}

// Tabs keep no call ids of a stack that is gone.
void forgetCallsOfTabs() {
    CallTabs& tabs = callTabs();
    for (int i = 0; i < tabs.count(); ++i)
        tabs.at(i).callId = -1;
}

pj_str_t toPj(const QByteArray& bytes) {
    return pj_str(const_cast<char*>(bytes.constData()));
}

} // namespace

bool startEngine() {
    SettingsStore& store = settingsStore();
    EngineState& state = engineState();
    // Run state of sounds, auto-answer, forwarding and presence starts afresh.
    state.presenceActive = false;
    if (store.audioCodecs.isEmpty())
        store.audioCodecs = QString::fromUtf16(kDefaultAudioCodecs);
    engineUi().autoCheckForUpdates();

    // Known before the stack exists: the codecs decide its clock rate.
    const QString codecs = engineCodecList();
    // The stack's threads see the settings the engine starts with.
    publishStackSettings();
    if (pjsua_create() != PJ_SUCCESS)
        return false;
    setStackLogAvailable(true);

    pjsip_cfg()->endpt.disable_rport = store.rport ? PJ_FALSE : PJ_TRUE;

    pjsua_config config;
    pjsua_config_default(&config);
    config.max_calls = 32;
    config.thread_cnt = 0;
    const QByteArray userAgent = userAgentFor(store).toUtf8();
    config.user_agent = toPj(userAgent);
    QList<QByteArray> keep;
    if (store.enableSTUN && !store.STUN.isEmpty()) {
        for (const QString& server : splitServerList(store.STUN, 8)) {
            keep << server.toUtf8();
            config.stun_srv[config.stun_srv_cnt++] = toPj(keep.back());
        }
    }
    if (store.dnsSrv && !store.dnsSrvNs.isEmpty()) {
        for (const QString& server : splitServerList(store.dnsSrvNs, 4)) {
            keep << server.toUtf8();
            config.nameserver[config.nameserver_count++] = toPj(keep.back());
        }
    }
    config.srtp_secure_signaling = 0;
    installStackCallbacks(config.cb);

    pjsua_media_config media;
    pjsua_media_config_default(&media);
    const MediaFormat format = mediaFormatFor(codecs, store.EC);
    media.clock_rate = format.clockRate;
    media.channel_count = format.channelCount;
    media.no_vad = store.VAD ? PJ_FALSE : PJ_TRUE;
    media.ec_tail_len = store.EC ? 20 : 0;
    media.enable_ice = PJ_FALSE;
    // Media shares the SIP sockets' event handling: no polling thread of its own.
    media.has_ioqueue = PJ_FALSE;
    media.thread_cnt = 0;

    pjsua_logging_config logging;
    pjsua_logging_config_default(&logging);
    // A desktop program has no console to write to; the log goes to its file,
    // written by us line by line (the stack's own file is buffered, and a
    // crash would lose the last lines).
    logging.console_level = 0;
    logging.level = 0;
    if (store.enableLog && openStackLogFile(store.logFilePath)) {
        logging.decor |= PJ_LOG_HAS_CR;
        logging.level = logging.console_level = 5;
        logging.cb = writeStackLog;
    }

    // The desktop's sound server where one answers, else the stack's ALSA devices.
    const bool soundServer = startSoundServerDevices(pjsua_get_pool_factory());
    const pj_status_t initialised = pjsua_init(&config, &logging, &media);
    if (soundServer)
        handSoundDevicesToStack();
    if (initialised != PJ_SUCCESS || pjsua_start() != PJ_SUCCESS) {
        setStackLogAvailable(false);
        pjsua_destroy();
        closeStackLogFile();
        return false;
    }
    installFallbackResponder();
    installCallRequestLimit();
    installAnonymousFrom();
    g_events.start();
    setStackWake(&wakeEngine);
    engineStarted = true;

    resolveDevices();
    startDeviceWatch(soundServer);

    applyCodecPriorities();
    logInfo(QStringLiteral("Create transport"));
    createTransports();
    // An address with the account's values waits for the registration.
    if (!directoryWaitsForAccount(store.usersDirectory))
        presenceUi().requestDirectory();
    engineUi().setIdleTimerRunning(true);
    state.mainAccountId = -1;
    state.localAccountId = -1;
    addLocalAccount();
    publishStackSettings();
    if (store.headsetSupport)
        headset().open();
    return true;
}

void wakeEngine() {
    g_events.wake();
}

void wakeEngineForTimers() {
    if (engineStarted)
        g_events.wakeForTimers();
}

bool startEngineWithRetry() {
    while (!engineStarted) {
        if (startEngine())
            break;
        setStatus({}, kIconNeutral, false);
        if (!engineUi().askRetry(
                translate(QStringLiteral("Unable to initialize network sockets.")))) {
            engineUi().exitProgram();
            return false;
        }
    }
    return true;
}

void stopEngine(int unregisterWaitMs) {
    engineUi().setIdleTimerRunning(false);
    stopCallTimer();
    if (engineStarted) {
        if (settingsStore().headsetSupport)
            headset().close(true);
        endCallsBeforeStop();
        engineUi().unsubscribeAllPresence();
        // Ended at the server before the stack goes, challenge answered.
        endRegistrationBeforeStop(unregisterWaitMs);
        stopAllTones();
        stopRingback();
        stopSound();
        destroyAllRecorders();
        stopDeviceWatch();
        callTimers().stopAll();
        engineStarted = false;
        g_events.stop();
        // With no other thread in the stack, the account goes: deleting it
        // while the event thread ran could wait on a lock that thread held.
        if (settingsStore().accountId != 0)
            removeAccount();
        // What had to be sent is sent and answered; the stack would sleep a
        // second more for answers.
        pjsua_destroy2(PJSUA_DESTROY_NO_RX_MSG);
        pjsua_destroy();
        resetAnonymousFrom();
        setStackLogAvailable(false);
        closeStackLogFile();
        engineState().mainAccountId = -1;
        engineState().localAccountId = -1;
        forgetCallsOfTabs();
    }
    engineState().resetTransports();
}

} // namespace tallux
