// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The stack's audio device factory over the sound server: its sinks and
// sources as the stack's devices (see SoundServerList.h for names and order).
//
// Threads: the stack calls the factory from whichever thread lists, opens or
// refreshes devices (window thread, stack threads); the device list is
// guarded, and a listing or refresh blocks its caller only while the server
// answers (bounded by a timeout).
#include "devices/SoundServerConnection.h"
#include "devices/SoundServerList.h"

#include <pjmedia-audiodev/audiodev_imp.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tallux {

// How long the stack waits for the server when listing or refreshing.
constexpr SoundServerConnection::Milliseconds kListingTimeout{1000};
// How long opening a device waits for the server to accept the stream: a
// local server answers in well under a millisecond; a slower one is not
// waited for (the stream starts when it answers), so that a call's media
// and the window thread never wait long.
constexpr SoundServerConnection::Milliseconds kOpenTimeout{200};
// How long a volume or a latency reading is waited for.
constexpr SoundServerConnection::Milliseconds kVolumeTimeout{500};

class SoundServerFactory : public pjmedia_aud_dev_factory {
public:
    // The factory takes over the connection handed in before the stack
    // creates it (the stack's creation function has no argument of ours).
    // Same thread as the registration.
    static void handOver(std::unique_ptr<SoundServerConnection> connection);
    static pjmedia_aud_dev_factory* create(pj_pool_factory* pools);

    SoundServerConnection& connection() { return *m_connection; }
    // The device's current index in the factory's list, or -1 when it is gone.
    int indexOf(const std::string& serverName, bool sink) const;
    std::optional<ListedDevice> device(int index) const;

private:
    explicit SoundServerFactory(std::unique_ptr<SoundServerConnection> connection);
    pj_status_t relist();

    static pj_status_t init(pjmedia_aud_dev_factory* f);
    static pj_status_t destroy(pjmedia_aud_dev_factory* f);
    static unsigned deviceCount(pjmedia_aud_dev_factory* f);
    static pj_status_t deviceInfo(pjmedia_aud_dev_factory* f, unsigned index,
                                  pjmedia_aud_dev_info* info);
    static pj_status_t defaultParam(pjmedia_aud_dev_factory* f, unsigned index,
                                    pjmedia_aud_param* param);
    static pj_status_t createStream(pjmedia_aud_dev_factory* f, const pjmedia_aud_param* param,
                                    pjmedia_aud_rec_cb recordCallback,
                                    pjmedia_aud_play_cb playCallback, void* userData,
                                    pjmedia_aud_stream** stream);
    static pj_status_t refresh(pjmedia_aud_dev_factory* f);

    static pjmedia_aud_dev_factory_op s_operations;
    std::unique_ptr<SoundServerConnection> m_connection;
    mutable std::mutex m_mutex;
    std::vector<ListedDevice> m_devices; // under m_mutex
};

} // namespace tallux
