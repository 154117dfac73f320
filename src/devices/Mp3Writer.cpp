// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/Mp3Writer.h"

#include "platform/PrivateFiles.h"

#include <QFile>

#include <lame/lame.h>
#include <pjmedia/errno.h>

#include <cstdio>

namespace tallux {

namespace {

constexpr unsigned kSignature = PJMEDIA_SIG_CLASS_PORT_AUD('M', '3');
// Speech: enough for narrow-band calls, modest for wide-band ones.
constexpr int kNarrowBandKbps = 32;
constexpr int kWideBandKbps = 64;
constexpr unsigned kNarrowBandTopRate = 16000;
// LAME's own bound for its output: 1.25 times the samples plus 7200 bytes.
unsigned outputBound(unsigned samples) {
    // The quarter rounds down: 160 samples give 160 + 40 + 7200 = 7400 bytes.
    return samples + samples / 4 + 7200;
}

class LameEncoder final : public Mp3Encoder {
public:
    // Also frees the handle when start() got one but LAME then refused the settings.
    ~LameEncoder() override {
        if (m_flags)
            lame_close(m_flags);
    }
    bool start(unsigned clockRate, unsigned channels) override {
        if (channels < 1 || channels > 2)
            return false;
        // Call start() once per object: a second call would overwrite the handle without closing
        // the first.
        m_flags = lame_init();
        if (!m_flags)
            return false;
        m_channels = channels;
        lame_set_in_samplerate(m_flags, int(clockRate));
        lame_set_num_channels(m_flags, int(channels));
        lame_set_mode(m_flags, channels == 1 ? MONO : JOINT_STEREO);
        lame_set_VBR(m_flags, vbr_off);
        // The limit is inclusive: 8000 and 16000 Hz get 32 kbit/s, 44100 Hz gets 64.
        lame_set_brate(m_flags, clockRate <= kNarrowBandTopRate ? kNarrowBandKbps : kWideBandKbps);
        lame_set_quality(m_flags, 5);
        // No header frame to patch at the end: a file cut short stays whole.
        lame_set_bWriteVbrTag(m_flags, 0);
        // The settings above take effect only here, so this call stays last.
        return lame_init_params(m_flags) >= 0;
    }
    bool encode(const std::int16_t* samples, unsigned samplesPerChannel,
                std::vector<unsigned char>& out) override {
        const std::size_t before = out.size();
        // Grows `out` by the worst case, lets LAME write behind the bytes already there, then cuts
        // back to what was written.
        out.resize(before + outputBound(samplesPerChannel));
        auto* pcm = const_cast<short*>(reinterpret_cast<const short*>(samples));
        // The interleaved call steps two samples at a time and would misread mono, so mono goes in
        // as the same buffer for left and right.
        const int written =
            m_channels == 1
                ? lame_encode_buffer(m_flags, pcm, pcm, int(samplesPerChannel), out.data() + before,
                                     int(out.size() - before))
                : lame_encode_buffer_interleaved(m_flags, pcm, int(samplesPerChannel),
                                                 out.data() + before, int(out.size() - before));
        // 0 is normal, as LAME holds samples until an MP3 frame is full; only a negative result is
        // an error.
        out.resize(before + std::size_t(written > 0 ? written : 0));
        return written >= 0;
    }
    bool finish(std::vector<unsigned char>& out) override {
        const std::size_t before = out.size();
        out.resize(before + 7200);
        const int written = lame_encode_flush(m_flags, out.data() + before, 7200);
        out.resize(before + std::size_t(written > 0 ? written : 0));
        return written >= 0;
    }

private:
    lame_global_flags* m_flags = nullptr;
    unsigned m_channels = 1;
};

// The port; the stack's pointer leads back to it through its user data.
struct Mp3Port {
    pjmedia_port base;
    std::unique_ptr<Mp3Encoder> encoder;
    std::FILE* file = nullptr;
    // Reused for each frame, since clearing keeps its memory.
    std::vector<unsigned char> out;
    // One bridge frame of zeros, counted over all channels.
    std::vector<std::int16_t> silence;
    unsigned channels = 1;
    bool failed = false;
};

void writeOut(Mp3Port& port) {
    if (!port.out.empty() &&
        std::fwrite(port.out.data(), 1, port.out.size(), port.file) != port.out.size())
        port.failed = true;
    port.out.clear();
}

pj_status_t putFrame(pjmedia_port* base, pjmedia_frame* frame) {
    auto& port = *static_cast<Mp3Port*>(base->port_data.pdata);
    if (port.failed)
        return PJ_SUCCESS;
    // The bridge sends empty frames while nobody speaks into the recording:
    // they are silence of the frame's length, so the file keeps the call's time.
    const bool audio = frame->type == PJMEDIA_FRAME_TYPE_AUDIO && frame->size > 0;
    const auto* samples =
        audio ? static_cast<const std::int16_t*>(frame->buf) : port.silence.data();
    // Frame sizes are bytes: 640 bytes are 320 samples, which in stereo makes 160 per channel for
    // the encoder.
    const unsigned count =
        audio ? unsigned(frame->size / sizeof(std::int16_t)) : unsigned(port.silence.size());
    if (!port.encoder->encode(samples, count / port.channels, port.out))
        port.failed = true;
    else
        writeOut(port);
    return PJ_SUCCESS;
}

// The port only takes audio in, so it offers the bridge no frame.
pj_status_t getFrame(pjmedia_port*, pjmedia_frame* frame) {
    frame->type = PJMEDIA_FRAME_TYPE_NONE;
    frame->size = 0;
    return PJ_SUCCESS;
}

pj_status_t onDestroy(pjmedia_port* base) {
    auto* port = static_cast<Mp3Port*>(base->port_data.pdata);
    // The flush must come before fclose, as it yields the last MP3 bytes. After a failure the tail
    // is skipped, but file and port are still released.
    if (!port->failed && port->encoder->finish(port->out))
        writeOut(*port);
    std::fclose(port->file);
    delete port;
    return PJ_SUCCESS;
}

} // namespace

std::unique_ptr<Mp3Encoder> makeLameEncoder() {
    return std::make_unique<LameEncoder>();
}

pj_status_t createMp3Writer(const QString& path, unsigned clockRate, unsigned channels,
                            unsigned samplesPerFrame, std::unique_ptr<Mp3Encoder> encoder,
                            pjmedia_port** port) {
    if (!encoder || !port || channels == 0)
        return PJ_EINVAL;
    // Runs before the disk is touched, so a refused format leaves no file.
    if (!encoder->start(clockRate, channels))
        return PJMEDIA_ENOTCOMPATIBLE;
    if (!makePrivateFile(path))
        return PJ_ENOTFOUND;
    // "wb" empties the file just made instead of creating another, which keeps its owner-only
    // mode.
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        QFile::remove(path);
        return PJ_ENOTFOUND;
    }
    // The parentheses matter: without them `base` would hold indeterminate values.
    auto* created = new Mp3Port(); // the stack's part zeroed
    created->encoder = std::move(encoder);
    created->file = file;
    created->channels = channels;
    created->silence.assign(samplesPerFrame, 0);
    pj_str_t name = pj_str(const_cast<char*>("mp3-recorder"));
    pjmedia_port_info_init(&created->base.info, &name, kSignature, clockRate, channels, 16,
                           samplesPerFrame);
    created->base.port_data.pdata = created;
    created->base.put_frame = &putFrame;
    created->base.get_frame = &getFrame;
    created->base.on_destroy = &onDestroy;
    *port = &created->base;
    return PJ_SUCCESS;
}

} // namespace tallux
