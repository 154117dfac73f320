#include "devices/SoundServerDevices.h"

#include "devices/SoundServerConnection.h"
#include "devices/SoundServerFactory.h"

#include <pjmedia/audiodev.h>

#include <mutex>
#include <vector>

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

bool installSoundServerDevices() {
    std::unique_ptr<SoundServerConnection> connection =
        SoundServerConnection::connect(kConnectTimeout, reportChange);
    if (!connection)
        return false;
    SoundServerFactory::handOver(std::move(connection));
    const pjmedia_aud_dev_factory_create_func_ptr ours = &SoundServerFactory::create;
    if (pjmedia_aud_register_factory(ours) != PJ_SUCCESS) {
        SoundServerFactory::handOver(nullptr);
        return false;
    }
    // The other drivers go: the stack's default devices are the first
    // driver's that has any, and ALSA's would otherwise list the same sound
    // cards again, behind the server's back.
    pjmedia_aud_subsys* subsystem = pjmedia_get_aud_subsys();
    std::vector<pjmedia_aud_dev_factory_create_func_ptr> others;
    for (unsigned i = 0; i < subsystem->drv_cnt; ++i) {
        const pjmedia_aud_driver& driver = subsystem->drv[i];
        if (driver.f && driver.create && driver.create != ours)
            others.push_back(driver.create);
    }
    for (pjmedia_aud_dev_factory_create_func_ptr create : others)
        pjmedia_aud_unregister_factory(create);
    // Renumbers the devices without the holes the others left.
    pjmedia_aud_dev_refresh();
    return true;
}

} // namespace tallux
