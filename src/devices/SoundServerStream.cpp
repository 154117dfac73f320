// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/SoundServerStream.h"

#include "devices/SoundServerFactory.h"

namespace tallux {

// Runs one pjmedia stream over one or two pumps, one for each direction, which share the format,
// the callbacks and the user data. The constructor creates the pumps, start() starts them and then
// applies requested volumes, and stop() or destruction stops them. Volume requests go by device
// name through the factory's connection, so the factory must outlive the stream. m_param keeps the
// opening parameters, and getParam() brings a copy of them up to date.
pjmedia_aud_stream_op SoundServerStream::s_operations = {
    &SoundServerStream::getParam, &SoundServerStream::getCap, &SoundServerStream::setCap,
    &SoundServerStream::start,    &SoundServerStream::stop,   &SoundServerStream::destroy,
};

namespace {

constexpr unsigned kVolumeCaps =
    PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING | PJMEDIA_AUD_DEV_CAP_OUTPUT_VOLUME_SETTING;

SoundServerStream* self(pjmedia_aud_stream* s) {
    return static_cast<SoundServerStream*>(s);
}

} // namespace

// A null capture or playback leaves that pump empty, and the methods below test for this before
// they use it. The parameters are copied, since the caller's structure need not outlive the call.
SoundServerStream::SoundServerStream(SoundServerFactory& factory, const pjmedia_aud_param& param,
                                     const ListedDevice* capture, const ListedDevice* playback,
                                     pjmedia_aud_rec_cb recordCallback,
                                     pjmedia_aud_play_cb playCallback, void* userData)
    : pjmedia_aud_stream{}, m_factory(factory), m_param(param) {
    op = &s_operations;
    const ServerPump::Format format{param.clock_rate, param.channel_count, param.samples_per_frame};
    if (capture)
        m_capture = std::make_unique<ServerPump>(
            factory.connection(), ServerPump::Direction::Capture, capture->serverName, format, this,
            userData, recordCallback, playCallback);
    if (playback)
        m_playback = std::make_unique<ServerPump>(
            factory.connection(), ServerPump::Direction::Playback, playback->serverName, format,
            this, userData, recordCallback, playCallback);
}

// Stops both pumps before either is destroyed, as both were given this stream's address.
SoundServerStream::~SoundServerStream() {
    stopPumps();
}

// Either all pumps run or none: when playback fails after capture has started, capture is stopped
// again. stopPumps() also reaches the pump that failed and one not yet started, so
// ServerPump::stop() has to accept both.
pj_status_t SoundServerStream::startPumps() {
    for (ServerPump* pump : {m_capture.get(), m_playback.get()}) {
        if (!pump)
            continue;
        // The timeout holds for each pump, so opening both directions can take up to 400 ms before
        // the volumes are set.
        const pj_status_t status = pump->start(kOpenTimeout);
        if (status != PJ_SUCCESS) {
            stopPumps();
            return status;
        }
    }
    applyRequestedVolumes();
    return PJ_SUCCESS;
}

// Runs again from the destructor after an explicit stop(), so a pump may be stopped more than
// once.
void SoundServerStream::stopPumps() {
    if (m_playback)
        m_playback->stop();
    if (m_capture)
        m_capture->stop();
}

// A volume the stack was asked to keep is set again whenever it opens the
// device. A failure leaves the device's own volume, as on a device without
// the setting.
void SoundServerStream::applyRequestedVolumes() {
    // input_vol means something only when its flag is set; without the flag the device's volume is
    // left alone. The same goes for output_vol below.
    if (m_capture && (m_param.flags & PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING))
        m_factory.connection().setVolumePercent(false, m_capture->device(), m_param.input_vol,
                                                kVolumeTimeout);
    if (m_playback && (m_param.flags & PJMEDIA_AUD_DEV_CAP_OUTPUT_VOLUME_SETTING))
        m_factory.connection().setVolumePercent(true, m_playback->device(), m_param.output_vol,
                                                kVolumeTimeout);
}

pj_status_t SoundServerStream::getParam(pjmedia_aud_stream* s, pjmedia_aud_param* param) {
    SoundServerStream* stream = self(s);
    *param = stream->m_param;
    // The devices' places in the list as it is now: a refresh may have moved them.
    param->rec_id = stream->m_capture
                        ? stream->m_factory.indexOf(stream->m_capture->device(), false)
                        : PJMEDIA_AUD_INVALID_DEV;
    param->play_id = stream->m_playback
                         ? stream->m_factory.indexOf(stream->m_playback->device(), true)
                         : PJMEDIA_AUD_INVALID_DEV;
    // indexOf() gives -1 for a device that is gone, but to the stack -1 means the default capture
    // device, so it must become the invalid id.
    if (param->rec_id < 0)
        param->rec_id = PJMEDIA_AUD_INVALID_DEV;
    if (param->play_id < 0)
        param->play_id = PJMEDIA_AUD_INVALID_DEV;
    // Volumes are not reported here: the stack would keep the volume seen at
    // the first opening and set it again at every later one, undoing what
    // the user set in the desktop's sound settings meanwhile.
    param->flags &= ~kVolumeCaps;
    // Drops the latencies requested at opening; the flags come back only for directions that have
    // a pump, with the pump's own buffer length as the value.
    param->flags &= ~(PJMEDIA_AUD_DEV_CAP_INPUT_LATENCY | PJMEDIA_AUD_DEV_CAP_OUTPUT_LATENCY);
    if (stream->m_capture) {
        param->flags |= PJMEDIA_AUD_DEV_CAP_INPUT_LATENCY;
        param->input_latency_ms = stream->m_capture->bufferMs();
    }
    if (stream->m_playback) {
        param->flags |= PJMEDIA_AUD_DEV_CAP_OUTPUT_LATENCY;
        param->output_latency_ms = stream->m_playback->bufferMs();
    }
    return PJ_SUCCESS;
}

pj_status_t SoundServerStream::getCap(pjmedia_aud_stream* s, pjmedia_aud_dev_cap cap, void* value) {
    SoundServerStream* stream = self(s);
    // Capabilities other than these two select the playback pump, which does no harm: the switch
    // refuses the unknown ones before the pump is used.
    const bool input =
        cap == PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING || cap == PJMEDIA_AUD_DEV_CAP_INPUT_LATENCY;
    ServerPump* pump = input ? stream->m_capture.get() : stream->m_playback.get();
    switch (cap) {
    case PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING:
    case PJMEDIA_AUD_DEV_CAP_OUTPUT_VOLUME_SETTING: {
        if (!pump)
            return PJMEDIA_EAUD_INVCAP;
        // The first argument asks for a sink, hence the negation: input volumes belong to sources.
        const std::optional<unsigned> percent =
            stream->m_factory.connection().volumePercent(!input, pump->device(), kVolumeTimeout);
        if (!percent)
            return PJMEDIA_EAUD_SYSERR;
        *static_cast<unsigned*>(value) = *percent;
        return PJ_SUCCESS;
    }
    case PJMEDIA_AUD_DEV_CAP_INPUT_LATENCY:
    case PJMEDIA_AUD_DEV_CAP_OUTPUT_LATENCY: {
        if (!pump)
            return PJMEDIA_EAUD_INVCAP;
        // Without a measurement in time the buffer length is reported instead, so a latency query
        // fails only when the direction has no pump.
        const std::optional<unsigned> latency = pump->measuredLatencyMs(kVolumeTimeout);
        *static_cast<unsigned*>(value) = latency.value_or(pump->bufferMs());
        return PJ_SUCCESS;
    }
    default:
        return PJMEDIA_EAUD_INVCAP;
    }
}

pj_status_t SoundServerStream::setCap(pjmedia_aud_stream* s, pjmedia_aud_dev_cap cap,
                                      const void* value) {
    SoundServerStream* stream = self(s);
    // Only volumes can be set on an open stream; latencies can be read through getCap() but not
    // changed here.
    if (cap != PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING &&
        cap != PJMEDIA_AUD_DEV_CAP_OUTPUT_VOLUME_SETTING)
        return PJMEDIA_EAUD_INVCAP;
    const bool input = cap == PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING;
    ServerPump* pump = input ? stream->m_capture.get() : stream->m_playback.get();
    if (!pump)
        return PJMEDIA_EAUD_INVCAP;
    const unsigned percent = *static_cast<const unsigned*>(value);
    if (!stream->m_factory.connection().setVolumePercent(!input, pump->device(), percent,
                                                         kVolumeTimeout))
        return PJMEDIA_EAUD_SYSERR;
    // Remembered only after the server has confirmed it, so a failed call leaves m_param as it
    // was. A later start() uses the new value if the volume flag was set at opening.
    if (input)
        stream->m_param.input_vol = percent;
    else
        stream->m_param.output_vol = percent;
    return PJ_SUCCESS;
}

pj_status_t SoundServerStream::start(pjmedia_aud_stream* s) {
    return self(s)->startPumps();
}

pj_status_t SoundServerStream::stop(pjmedia_aud_stream* s) {
    self(s)->stopPumps();
    return PJ_SUCCESS;
}

// The destructor stops the pumps, so the stream may be destroyed while it is still running.
pj_status_t SoundServerStream::destroy(pjmedia_aud_stream* s) {
    delete self(s);
    return PJ_SUCCESS;
}

} // namespace tallux
