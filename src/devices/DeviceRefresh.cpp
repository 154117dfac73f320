// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/DeviceRefresh.h"

#include "devices/DeviceChoice.h"
#include "devices/SoundDevice.h"
#include "devices/SoundServerDevices.h"
#include "devices/Sounds.h"
#include "platform/SoundCardWatcher.h"

#include <QObject>
#include <QTimer>

#include <pjsua-lib/pjsua.h>

#include <memory>

namespace tallux {

namespace {

// The refresh's lines go to the stack's log under this sender.
constexpr const char* kLogSender = "mainDlg";

bool stackRunning() {
    return pjsua_get_state() == PJSUA_STATE_RUNNING;
}

// The timer and the watchers, from the stack's start to its stop.
class DeviceWatch : public QObject {
public:
    explicit DeviceWatch(bool soundServer) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [] { refreshDevices(); });
        // Both watchers report on threads of their own: they only post.
        if (soundServer) {
            setSoundServerChangeHandler([this] { post(kDeviceStateChanged); });
        } else {
            m_cards = std::make_unique<SoundCardWatcher>([this] { post(kDeviceNodesChanged); });
        }
    }
    ~DeviceWatch() override {
        // Returns once no report runs: none reaches this object afterwards.
        setSoundServerChangeHandler({});
        m_cards.reset();
    }

    QTimer& timer() { return m_timer; }

private:
    void post(const QString& reason) {
        QMetaObject::invokeMethod(
            this, [reason] { scheduleDeviceRefresh(reason); }, Qt::QueuedConnection);
    }

    QTimer m_timer;
    std::unique_ptr<SoundCardWatcher> m_cards;
};

std::unique_ptr<DeviceWatch> g_watch;
std::function<void()> g_afterRefresh;

void logLine(const QString& text) {
    PJ_LOG(3, (kLogSender, "%s", text.toUtf8().constData()));
}

} // namespace

void startDeviceWatch(bool soundServer) {
    g_watch = std::make_unique<DeviceWatch>(soundServer);
}

void stopDeviceWatch() {
    g_watch.reset();
}

void scheduleDeviceRefresh(const QString& reason) {
    if (!g_watch || !stackRunning())
        return;
    logLine(reason + QStringLiteral(", schedule refresh devices"));
    g_watch->timer().start(kDeviceRefreshDelayMs);
}

void refreshDevices() {
    if (g_watch)
        g_watch->timer().stop();
    if (!stackRunning())
        return;
    logLine(QStringLiteral("Execute refresh devices"));
    const SoundDeviceNumbers before = soundDeviceNumbers();
    const bool wasOpen = pjsua_snd_is_active();
    // The ring tone keeps its device. Numbers alone cannot tell: with both
    // the call and the ring device left to the default they are equal.
    bool onRingDevice = false;
    if (wasOpen) {
        int capture = 0;
        int playback = 0;
        onRingDevice = ringTonePlaying() && pjsua_get_snd_dev(&capture, &playback) == PJ_SUCCESS &&
                       playback == before.ring;
        // Closed before the list changes under it.
        pjsua_set_null_snd_dev();
    }
    pjmedia_aud_dev_refresh();
    resolveDevices();
    if (wasOpen) {
        const SoundDeviceNumbers& now = soundDeviceNumbers();
        setSoundDevice(now.capture, onRingDevice ? now.ring : now.playback);
    }
    if (g_afterRefresh)
        g_afterRefresh();
}

void setAfterDeviceRefresh(std::function<void()> hook) {
    g_afterRefresh = std::move(hook);
}

} // namespace tallux
