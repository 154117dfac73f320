// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/SoundServerDevices.h"

#include "devices/SoundServerConnection.h"
#include "devices/SoundServerFactory.h"

#include <pjmedia-audiodev/errno.h>
#include <pjmedia/audiodev.h>

#include <mutex>

namespace tallux {

namespace {

// A local server answers in a few milliseconds, and a missing one at once;
// only a server that accepts the connection and then hangs costs this.
constexpr SoundServerConnection::Milliseconds kConnectTimeout{1000};

std::mutex g_handlerMutex;
std::function<void()> g_changeHandler; // under g_handlerMutex

void reportChange() {
    const std::lock_guard<std::mutex> guard(g_handlerMutex);
    if (g_changeHandler)
        g_changeHandler();
}

} // namespace

void setSoundServerChangeHandler(std::function<void()> handler) {
    const std::lock_guard<std::mutex> guard(g_handlerMutex);
    g_changeHandler = std::move(handler);
}

bool startSoundServerDevices(pj_pool_factory* pools) {
    pjmedia_aud_subsys* subsystem = pjmedia_get_aud_subsys();
    if (subsystem->init_count != 0)
        return false;
    std::unique_ptr<SoundServerConnection> connection =
        SoundServerConnection::connect(kConnectTimeout, reportChange);
    if (!connection)
        return false;
    // What pjmedia_aud_subsys_init does, without its built-in drivers.
    pj_register_strerror(PJMEDIA_AUDIODEV_ERRNO_START, PJ_ERRNO_SPACE_SIZE,
                         &pjmedia_audiodev_strerror);
    subsystem->pf = pools;
    subsystem->drv_cnt = 0;
    subsystem->dev_cnt = 0;
    subsystem->init_count = 1;
    SoundServerFactory::handOver(std::move(connection));
    if (pjmedia_aud_register_factory(&SoundServerFactory::create) != PJ_SUCCESS) {
        SoundServerFactory::handOver(nullptr);
        pjmedia_aud_subsys_shutdown();
        return false;
    }
    return true;
}

void handSoundDevicesToStack() {
    // The stack's initialisation counted a start of its own on ours when it
    // got that far; ending ours leaves its shutdown as the last. When it did
    // not, this one is the last and closes the devices now, while the pool
    // factory still exists.
    pjmedia_aud_subsys_shutdown();
}

} // namespace tallux
