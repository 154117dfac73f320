// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/SoundServerFactory.h"

#include "devices/SoundServerStream.h"

#include <pj/string.h>
#include <pulse/sample.h>

#include <algorithm>
#include <cstring>

namespace tallux {

namespace {

// Offers the sound server's sinks and sources to pjmedia as an audio device factory. handOver()
// parks a connection, create() takes it, and init() and refresh() both fill the list through
// relist(). An index from the stack means a position in the list as it stands at that moment, and
// createStream() turns it into a device entry for the stream. The list is shared between threads
// under m_mutex, which is not held while the server is asked.
constexpr char kDriverName[] = "PulseAudio";
// The stack's frames, as it opens devices unless told otherwise.
constexpr unsigned kDefaultFrameMs = 20;
constexpr unsigned kBitsPerSample = 16;

// Between the registration and the stack's call of create().
std::unique_ptr<SoundServerConnection> g_handedOver;

SoundServerFactory* self(pjmedia_aud_dev_factory* f) {
    return static_cast<SoundServerFactory*>(f);
}

} // namespace

// The entries are positional, so their order must match the fields of pjmedia_aud_dev_factory_op.
pjmedia_aud_dev_factory_op SoundServerFactory::s_operations = {
    &SoundServerFactory::init,         &SoundServerFactory::destroy,
    &SoundServerFactory::deviceCount,  &SoundServerFactory::deviceInfo,
    &SoundServerFactory::defaultParam, &SoundServerFactory::createStream,
    &SoundServerFactory::refresh,
};

// A connection still parked here is closed by the next call, which is how nullptr withdraws one
// after a failed registration.
void SoundServerFactory::handOver(std::unique_ptr<SoundServerConnection> connection) {
    g_handedOver = std::move(connection);
}

// The move empties g_handedOver, so each connection serves one factory and a second call without a
// new handOver() gets nullptr. The pool factory goes unused because the object comes from new and
// destroy() deletes it.
pjmedia_aud_dev_factory* SoundServerFactory::create(pj_pool_factory*) {
    if (!g_handedOver)
        return nullptr;
    return new SoundServerFactory(std::move(g_handedOver));
}

SoundServerFactory::SoundServerFactory(std::unique_ptr<SoundServerConnection> connection)
    : pjmedia_aud_dev_factory{}, m_connection(std::move(connection)) {
    op = &s_operations;
}

// Looks a device up by server name because its position can change with each relist. The direction
// is compared too, so a source never matches a sink of the same name.
int SoundServerFactory::indexOf(const std::string& serverName, bool sink) const {
    const std::lock_guard<std::mutex> guard(m_mutex);
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        if (m_devices[i].serverName == serverName && m_devices[i].isSink == sink)
            return int(i);
    }
    return -1;
}

// Returns a copy, which stays valid when another thread replaces the list after the lock is
// released.
std::optional<ListedDevice> SoundServerFactory::device(int index) const {
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (index < 0 || std::size_t(index) >= m_devices.size())
        return std::nullopt;
    return m_devices[std::size_t(index)];
}

// A server that went away (restarted) is connected again; one that does not
// answer leaves no devices rather than devices that cannot open.
pj_status_t SoundServerFactory::relist() {
    std::optional<ServerSnapshot> snapshot;
    // Each of the two calls has its own timeout, so a caller can wait about two seconds at worst.
    if (m_connection->ensureConnected(kListingTimeout))
        snapshot = m_connection->snapshot(kListingTimeout);
    std::vector<ListedDevice> devices;
    if (snapshot) {
        // One byte of the name field is kept back for the terminating zero.
        devices = listedDevices(*snapshot, PJMEDIA_AUD_DEV_INFO_NAME_LEN - 1);
        // Sinks come first in the list, so the cut takes sources before it takes sinks.
        if (devices.size() > PJMEDIA_AUD_DEV_MAX_DEVS)
            devices.resize(PJMEDIA_AUD_DEV_MAX_DEVS);
    }
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_devices = std::move(devices);
    // A server that answers with no devices is a success with an empty list; only a missing answer
    // is an error.
    return snapshot ? PJ_SUCCESS : PJMEDIA_EAUD_SYSERR;
}

pj_status_t SoundServerFactory::init(pjmedia_aud_dev_factory* f) {
    return self(f)->relist();
}

// Deleting the factory also ends its connection. Streams hold a reference to the factory, so they
// must be destroyed before it.
pj_status_t SoundServerFactory::destroy(pjmedia_aud_dev_factory* f) {
    delete self(f);
    return PJ_SUCCESS;
}

unsigned SoundServerFactory::deviceCount(pjmedia_aud_dev_factory* f) {
    SoundServerFactory* factory = self(f);
    const std::lock_guard<std::mutex> guard(factory->m_mutex);
    return unsigned(factory->m_devices.size());
}

pj_status_t SoundServerFactory::deviceInfo(pjmedia_aud_dev_factory* f, unsigned index,
                                           pjmedia_aud_dev_info* info) {
    const std::optional<ListedDevice> device = self(f)->device(int(index));
    if (!device)
        return PJMEDIA_EAUD_INVDEV;
    // The zeroing also supplies the terminators below: strncpy writes none when the text fills all
    // the bytes it may copy.
    pj_bzero(info, sizeof *info);
    // Labels are cut to fit the field whole characters at a time.
    std::strncpy(info->name, device->label.c_str(), sizeof info->name - 1);
    std::strncpy(info->driver, kDriverName, sizeof info->driver - 1);
    info->input_count = device->isSink ? 0 : device->channels;
    info->output_count = device->isSink ? device->channels : 0;
    info->default_samples_per_sec = device->rate;
    info->caps =
        device->isSink
            ? PJMEDIA_AUD_DEV_CAP_OUTPUT_VOLUME_SETTING | PJMEDIA_AUD_DEV_CAP_OUTPUT_LATENCY
            : PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING | PJMEDIA_AUD_DEV_CAP_INPUT_LATENCY;
    return PJ_SUCCESS;
}

pj_status_t SoundServerFactory::defaultParam(pjmedia_aud_dev_factory* f, unsigned index,
                                             pjmedia_aud_param* param) {
    const std::optional<ListedDevice> device = self(f)->device(int(index));
    if (!device)
        return PJMEDIA_EAUD_INVDEV;
    pj_bzero(param, sizeof *param);
    if (device->isSink) {
        param->dir = PJMEDIA_DIR_PLAYBACK;
        param->play_id = int(index);
        param->rec_id = PJMEDIA_AUD_INVALID_DEV;
        param->flags = PJMEDIA_AUD_DEV_CAP_OUTPUT_LATENCY;
        param->output_latency_ms = kDefaultFrameMs * kPlaybackTargetFrames;
    } else {
        param->dir = PJMEDIA_DIR_CAPTURE;
        param->rec_id = int(index);
        param->play_id = PJMEDIA_AUD_INVALID_DEV;
        param->flags = PJMEDIA_AUD_DEV_CAP_INPUT_LATENCY;
        param->input_latency_ms = kDefaultFrameMs * kCaptureFragmentFrames;
    }
    param->clock_rate = device->rate;
    param->channel_count = 1;
    // At 48000 Hz this is 48000 * 20 / 1000 = 960 samples; with one channel, samples per frame and
    // samples per channel are the same.
    param->samples_per_frame = device->rate * kDefaultFrameMs / 1000;
    param->bits_per_sample = kBitsPerSample;
    param->ext_fmt.id = PJMEDIA_FORMAT_PCM;
    return PJ_SUCCESS;
}

pj_status_t SoundServerFactory::createStream(pjmedia_aud_dev_factory* f,
                                             const pjmedia_aud_param* param,
                                             pjmedia_aud_rec_cb recordCallback,
                                             pjmedia_aud_play_cb playCallback, void* userData,
                                             pjmedia_aud_stream** stream) {
    SoundServerFactory* factory = self(f);
    // samples_per_frame counts the samples of all channels together, so it must divide evenly:
    // 1920 for two channels is 960 each, while 961 is refused.
    if (param->bits_per_sample != kBitsPerSample || param->clock_rate == 0 ||
        param->channel_count == 0 || param->channel_count > PA_CHANNELS_MAX ||
        param->samples_per_frame == 0 || param->samples_per_frame % param->channel_count != 0)
        return PJMEDIA_EAUD_BADFORMAT;
    // ext_fmt counts only when its flag is set; without the flag its content is ignored.
    if ((param->flags & PJMEDIA_AUD_DEV_CAP_EXT_FORMAT) && param->ext_fmt.id != PJMEDIA_FORMAT_PCM)
        return PJMEDIA_EAUD_BADFORMAT;
    // Copies of the list entries, so a refresh on another thread cannot change a device between
    // its check and the stream's construction.
    std::optional<ListedDevice> capture;
    std::optional<ListedDevice> playback;
    if (param->dir & PJMEDIA_DIR_CAPTURE) {
        capture = factory->device(param->rec_id);
        if (!capture || capture->isSink)
            return PJMEDIA_EAUD_INVDEV;
    }
    if (param->dir & PJMEDIA_DIR_PLAYBACK) {
        playback = factory->device(param->play_id);
        if (!playback || !playback->isSink)
            return PJMEDIA_EAUD_INVDEV;
    }
    if (!capture && !playback)
        return PJ_EINVAL;
    *stream = new SoundServerStream(*factory, *param, capture ? &*capture : nullptr,
                                    playback ? &*playback : nullptr, recordCallback, playCallback,
                                    userData);
    return PJ_SUCCESS;
}

pj_status_t SoundServerFactory::refresh(pjmedia_aud_dev_factory* f) {
    return self(f)->relist();
}

} // namespace tallux
