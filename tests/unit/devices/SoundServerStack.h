// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The SIP stack (no transports, no calls) with a sound server of the test's
// own, and the sound server's devices installed as the engine installs them.
#include "support/SoundServer.h"

#include "devices/SoundServerDevices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>
#include <pjsua-lib/pjsua.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tallux::testing {

// No transports, no calls: nothing to wait for.
inline void stopStack() {
    pjsua_destroy2(PJSUA_DESTROY_NO_NETWORK);
}

// The stack as the engine starts it, with ALSA pointed at its null device.
// With serverDevices, the sound server's devices are tried first, as the
// engine does, and whether they were installed is stored there.
inline bool startStack(const char* alsaConfig = TALLUX_ALSA_CONFIG, bool* serverDevices = nullptr) {
    qputenv("ALSA_CONFIG_PATH", alsaConfig);
    pj_log_set_level(1);
    if (pjsua_create() != PJ_SUCCESS)
        return false;
    const bool installed = serverDevices && startSoundServerDevices(pjsua_get_pool_factory());
    if (serverDevices)
        *serverDevices = installed;
    pjsua_config config;
    pjsua_config_default(&config);
    config.thread_cnt = 0;
    pjsua_logging_config logging;
    pjsua_logging_config_default(&logging);
    logging.console_level = 1;
    pjsua_media_config media;
    pjsua_media_config_default(&media);
    media.clock_rate = 8000;
    media.channel_count = 1;
    media.ec_tail_len = 0;
    media.has_ioqueue = PJ_FALSE;
    media.thread_cnt = 0;
    media.snd_auto_close_time = -1;
    const pj_status_t initialised = pjsua_init(&config, &logging, &media);
    if (installed)
        handSoundDevicesToStack();
    if (initialised != PJ_SUCCESS) {
        stopStack();
        return false;
    }
    return true;
}

struct DeviceEntry {
    std::string name;
    unsigned inputs = 0;
    unsigned outputs = 0;
    std::string driver;
    bool operator==(const DeviceEntry&) const = default;
};

inline void PrintTo(const DeviceEntry& d, std::ostream* out) {
    *out << "{" << d.name << ", in " << d.inputs << ", out " << d.outputs << ", " << d.driver
         << "}";
}

inline std::vector<DeviceEntry> stackDevices() {
    pjmedia_aud_dev_info infos[128];
    unsigned count = PJ_ARRAY_SIZE(infos);
    if (pjsua_enum_aud_devs(infos, &count) != PJ_SUCCESS)
        return {};
    std::vector<DeviceEntry> result;
    for (unsigned i = 0; i < count; ++i)
        result.push_back(
            {infos[i].name, infos[i].input_count, infos[i].output_count, infos[i].driver});
    return result;
}

// The stack's number of the device of that name and direction, or -99.
inline int deviceNumber(const std::string& name, bool output) {
    const std::vector<DeviceEntry> devices = stackDevices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].name == name && (output ? devices[i].outputs : devices[i].inputs) > 0)
            return int(i);
    }
    return -99;
}

template <typename Condition> bool waitUntil(Condition condition, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

class SoundServerStackTest : public ::testing::Test {
protected:
    std::unique_ptr<SoundServer> server;
    std::atomic<int> serverChanges{0}; // counted once countServerChanges() ran

    void countServerChanges() {
        setSoundServerChangeHandler([this] { ++serverChanges; });
    }

    void SetUp() override {
        server = std::make_unique<SoundServer>();
        ASSERT_TRUE(server->started()) << server->log().toStdString();
        server->useInThisProcess();
        bool installed = false;
        ASSERT_TRUE(startStack(TALLUX_ALSA_CONFIG, &installed));
        m_stackRunning = true;
        ASSERT_TRUE(installed);
    }
    void TearDown() override {
        setSoundServerChangeHandler({});
        if (m_stackRunning)
            stopStack();
        server.reset();
        qunsetenv("PULSE_SERVER");
        qunsetenv("PULSE_COOKIE");
    }

    // Opens the stack's sound device as the engine does.
    static pj_status_t openSound(int capture, int playback) {
        pjsua_snd_dev_param param;
        pjsua_snd_dev_param_default(&param);
        param.capture_dev = capture;
        param.playback_dev = playback;
        return pjsua_set_snd_dev2(&param);
    }

private:
    bool m_stackRunning = false;
};

} // namespace tallux::testing
