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

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace tallux {

namespace {

// The stack runs without worker threads of its own; this one thread handles
// its events. It sleeps until a socket wakes it or one of the stack's timers
// is due, so an idle phone hardly ever wakes up. Stopping writes to a socket
// of our own that the same wait listens on.
class EventThread {
public:
    void start() {
        m_quit = false;
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) == 0) {
            m_pool = pjsua_pool_create("tallux-wake", 512, 512);
            pj_ioqueue_callback callbacks{};
            callbacks.on_read_complete = [](pj_ioqueue_key_t* key, pj_ioqueue_op_key_t*,
                                            pj_ssize_t) {
                auto* self = static_cast<EventThread*>(pj_ioqueue_get_user_data(key));
                if (!self->m_quit)
                    self->armRead();
            };
            if (pj_ioqueue_register_sock(m_pool, pjsip_endpt_get_ioqueue(pjsua_get_pjsip_endpt()),
                                         fds[0], this, &callbacks, &m_key) == PJ_SUCCESS) {
                m_wakeWrite = fds[1];
                pj_ioqueue_op_key_init(&m_readOp, sizeof m_readOp);
                armRead();
            } else {
                close(fds[0]);
                close(fds[1]);
            }
        }
        m_thread = std::thread([this] {
            pj_thread_desc desc{};
            pj_thread_t* self = nullptr;
            pj_thread_register("tallux-events", desc, &self);
            // Without the wake-up socket the wait must stay short enough to stop.
            const unsigned longestWait = m_key ? 30000 : 500;
            // The stack's epoll queue sleeps the whole wait when a socket is
            // ready that nothing reads yet: a call's media socket receiving
            // before the answer's SDP applies. With a long wait, that stalled
            // every message and timer for 30 s, so calls keep the wait short.
            constexpr unsigned kWaitDuringCalls = 20;
            while (!m_quit)
                pjsua_handle_events(pjsua_call_get_count() > 0 ? kWaitDuringCalls : longestWait);
        });
    }
    // The wait ends at once, so that it starts again with the stack's
    // timers as they are now (one scheduled from another thread included).
    void wake() {
        if (m_wakeWrite >= 0) {
            const char byte = 1;
            (void)!write(m_wakeWrite, &byte, 1);
        }
    }
    void stop() {
        m_quit = true;
        wake();
        if (m_thread.joinable())
            m_thread.join();
        if (m_key) {
            pj_ioqueue_unregister(m_key); // closes our end
            m_key = nullptr;
        }
        if (m_wakeWrite >= 0) {
            close(m_wakeWrite);
            m_wakeWrite = -1;
        }
        if (m_pool) {
            pj_pool_release(m_pool);
            m_pool = nullptr;
        }
    }

private:
    // A read that finds a byte waiting completes at once without a callback
    // and leaves nothing pending; read on until one is pending, or later
    // wake-ups would go unnoticed.
    void armRead() {
        pj_status_t status;
        do {
            pj_ssize_t size = sizeof m_buffer;
            status = pj_ioqueue_recv(m_key, &m_readOp, m_buffer, &size, 0);
        } while (status == PJ_SUCCESS);
    }

    std::atomic<bool> m_quit{false};
    std::thread m_thread;
    pj_pool_t* m_pool = nullptr;
    pj_ioqueue_key_t* m_key = nullptr;
    pj_ioqueue_op_key_t m_readOp{};
    char m_buffer[16]{};
    int m_wakeWrite = -1;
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

    if (pjsua_init(&config, &logging, &media) != PJ_SUCCESS || pjsua_start() != PJ_SUCCESS) {
        setStackLogAvailable(false);
        pjsua_destroy();
        closeStackLogFile();
        return false;
    }
    // The desktop's sound server where one answers, else the stack's ALSA devices.
    const bool soundServer = installSoundServerDevices();
    installFallbackResponder();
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

void stopEngine() {
    engineUi().setIdleTimerRunning(false);
    stopCallTimer();
    if (engineStarted) {
        if (settingsStore().headsetSupport)
            headset().close(true);
        endCallsBeforeStop();
        engineUi().unsubscribeAllPresence();
        if (settingsStore().accountId != 0)
            removeAccount(); // sends the unregistration
        stopAllTones();
        stopRingback();
        stopSound();
        destroyAllRecorders();
        stopDeviceWatch();
        callTimers().stopAll();
        engineStarted = false;
        // Unregistrations are answered while the stack shuts down, on this thread.
        g_events.stop();
        // What had to be sent is sent; answers are not waited for (the stack
        // would sleep a second for them).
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
