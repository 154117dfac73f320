// SPDX-License-Identifier: GPL-2.0-or-later
// Sound through the sound server's devices: what plays where, the server's
// pace, and volumes that reach the server.
#include "SoundServerStack.h"

#include "devices/ServerPump.h"

#include <pjmedia/tonegen.h>

#include <atomic>
#include <mutex>

using namespace tallux;
using namespace tallux::testing;

namespace {

constexpr unsigned kRate = 8000;
// Shared by the tone, the streams and the sample counts: 160 samples at 8000 per second last 20
// ms. The rate equals the clock rate startStack() gives the stack.
constexpr unsigned kFrameSamples = 160; // 20 ms

// A tone from the stack's conference bridge, as ring tones and calls reach it.
class BridgeTone {
public:
    // The order matters: the port is made from the pool, the bridge needs the port to give out a
    // slot, and that slot is then connected to slot 0, the bridge's sound device. The stack must
    // be running.
    BridgeTone() {
        m_pool = pjsua_pool_create("tone", 1000, 1000);
        pjmedia_tonegen_create(m_pool, kRate, 1, kFrameSamples, 16, 0, &m_port);
        pjmedia_tone_desc tone{};
        tone.freq1 = 440;
        tone.freq2 = 660;
        tone.on_msec = 1000;
        // No pause, and played in a loop: the tone goes on without gaps, so any stretch of it can
        // be measured.
        tone.off_msec = 0;
        pjmedia_tonegen_play(m_port, 1, &tone, PJMEDIA_TONEGEN_LOOP);
        pjsua_conf_add_port(m_pool, m_port, &m_slot);
        pjsua_conf_connect(m_slot, 0);
    }
    // Undone in reverse: the bridge lets go of the port before it is destroyed, and the pool that
    // holds its memory goes last. A tone local to a test is gone before TearDown() stops the
    // stack.
    ~BridgeTone() {
        pjsua_conf_remove_port(m_slot);
        pjmedia_port_destroy(m_port);
        pj_pool_release(m_pool);
    }
    BridgeTone(const BridgeTone&) = delete;
    BridgeTone& operator=(const BridgeTone&) = delete;

private:
    pj_pool_t* m_pool = nullptr;
    pjmedia_port* m_port = nullptr;
    pjsua_conf_port_id m_slot = PJSUA_INVALID_ID;
};

TEST_F(SoundServerStackTest, ToneOnTheRingerIsHeardOnItsMonitorOnly) {
    const int ringer = deviceNumber("Ringer", true);
    // deviceNumber() gives -99 for a missing device, and the stack reads -1 and -2 as its
    // defaults, so a negative number must not reach openSound() here.
    ASSERT_GE(ringer, 0);
    BridgeTone tone;
    ASSERT_EQ(openSound(PJMEDIA_AUD_DEFAULT_CAPTURE_DEV, ringer), PJ_SUCCESS);

    const auto onRinger = server->record(QStringLiteral("ringer.monitor"));
    const auto onSpeakers = server->record(QStringLiteral("speakers.monitor"));
    // Longer than an idle null sink's block (SoundServer.h).
    QThread::msleep(3000);
    const std::vector<int16_t> ringerSamples = onRinger->stop();
    const std::vector<int16_t> speakersSamples = onSpeakers->stop();
    // The end of the recording is cut out below; with fewer than 4000 samples the iterator would
    // point before its beginning.
    ASSERT_GT(ringerSamples.size(), kRate / 2);
    ASSERT_GT(speakersSamples.size(), kRate / 2);
    // The last half second: the tone plays by then.
    const std::vector<int16_t> ringerEnd(ringerSamples.end() - kRate / 2, ringerSamples.end());
    EXPECT_GT(rms(ringerEnd), 1000.0);
    EXPECT_LT(rms(speakersSamples), 10.0);
}

// Frames the device exchanged with a stream of ours, as the stack would.
struct FrameLog {
    // The callbacks write these while the test reads them, hence the atomics. lastTimestamp is
    // used in take() alone.
    std::atomic<int> frames{0};
    std::atomic<bool> wrongSize{false};
    std::atomic<bool> gap{false};
    std::uint64_t lastTimestamp = 0;

    void take(const pjmedia_frame* frame) {
        if (frame->size != kFrameSamples * 2)
            wrongSize = true;
        // Timestamps count samples, so each is 160 above the last. The first frame has none before
        // it to compare with.
        if (frames > 0 && frame->timestamp.u64 != lastTimestamp + kFrameSamples)
            gap = true;
        lastTimestamp = frame->timestamp.u64;
        ++frames;
    }
    static pj_status_t recorded(void* data, pjmedia_frame* frame) {
        static_cast<FrameLog*>(data)->take(frame);
        return PJ_SUCCESS;
    }
    static pj_status_t played(void* data, pjmedia_frame* frame) {
        static_cast<FrameLog*>(data)->take(frame);
        std::memset(frame->buf, 0, frame->size);
        return PJ_SUCCESS;
    }
};

class PaceTest : public SoundServerStackTest, public ::testing::WithParamInterface<pjmedia_dir> {};

// A started stream of one direction on the device, as the stack opens it.
pjmedia_aud_stream* startStream(int device, pjmedia_dir direction, FrameLog& log) {
    pjmedia_aud_param param;
    // Fills in the device's defaults first; the lines below then override what the tests fix, so
    // it must come before them.
    if (pjmedia_aud_dev_default_param(device, &param) != PJ_SUCCESS)
        return nullptr;
    param.dir = direction;
    param.clock_rate = kRate;
    param.channel_count = 1;
    param.samples_per_frame = kFrameSamples;
    param.bits_per_sample = 16;
    pjmedia_aud_stream* stream = nullptr;
    // Both callbacks are passed for either direction, and param.dir decides which is used. The
    // stream is given a pointer to log, so log must outlive it.
    if (pjmedia_aud_stream_create(&param, &FrameLog::recorded, &FrameLog::played, &log, &stream) !=
        PJ_SUCCESS)
        return nullptr;
    if (pjmedia_aud_stream_start(stream) != PJ_SUCCESS) {
        pjmedia_aud_stream_destroy(stream);
        return nullptr;
    }
    return stream;
}

TEST_P(PaceTest, FramesComeAtTheServersPace) {
    const bool capture = GetParam() == PJMEDIA_DIR_CAPTURE;
    const int device = capture ? deviceNumber("Microphone", false) : deviceNumber("Speakers", true);
    ASSERT_GE(device, 0);
    FrameLog log;
    pjmedia_aud_stream* stream = startStream(device, GetParam(), log);
    ASSERT_NE(stream, nullptr);
    // Past the first fill of the server's buffer (and an idle null sink's
    // block, SoundServer.h), one frame per 20 ms.
    EXPECT_TRUE(waitUntil([&] { return log.frames > int(kPlaybackTargetFrames) + 2; }));
    // Counted from here, so the burst of the first fill is left out: 1000 ms at 20 ms a frame give
    // about 50, and the bounds of 35 and 70 leave room for uneven delivery.
    const int before = log.frames;
    QThread::msleep(1000);
    const int during = log.frames - before;
    pjmedia_aud_stream_stop(stream);
    pjmedia_aud_stream_destroy(stream);

    EXPECT_GE(during, 35);
    EXPECT_LE(during, 70);
    EXPECT_FALSE(log.wrongSize);
    EXPECT_FALSE(log.gap);
}

// An idle null sink serves a new stream only after the block it rendered
// ahead (SoundServer.h), as a sound card that wakes up slowly would: the
// stack's frames, which send a call's packets, must come at once all the same.
TEST_F(SoundServerStackTest, PlaybackKeepsTimeWhileTheSinkTakesNothing) {
    const int speakers = deviceNumber("Speakers", true);
    ASSERT_GE(speakers, 0);
    FrameLog log;
    pjmedia_aud_stream* stream = startStream(speakers, PJMEDIA_DIR_PLAYBACK, log);
    ASSERT_NE(stream, nullptr);
    QThread::msleep(1000);
    // Counted from the start, with no wait for the first fill: about 50 frames are due in a
    // second, and a stream held up by the sink would fall short of 35.
    const int firstSecond = log.frames;
    pjmedia_aud_stream_destroy(stream);

    EXPECT_GE(firstSecond, 35);
    EXPECT_LE(firstSecond, 60);
    EXPECT_FALSE(log.gap);
}

INSTANTIATE_TEST_SUITE_P(Directions, PaceTest,
                         ::testing::Values(PJMEDIA_DIR_CAPTURE, PJMEDIA_DIR_PLAYBACK),
                         [](const ::testing::TestParamInfo<pjmedia_dir>& direction) {
                             // Becomes the end of the test's name, where GoogleTest takes only
                             // letters, digits and underscores.
                             return std::string(
                                 direction.param == PJMEDIA_DIR_CAPTURE ? "Capture" : "Playback");
                         });

struct VolumeCase {
    const char* what;
    pjmedia_aud_dev_cap cap;
    unsigned percent;
};

void PrintTo(const VolumeCase& c, std::ostream* out) {
    *out << c.what;
}

class VolumeTest : public SoundServerStackTest, public ::testing::WithParamInterface<VolumeCase> {
protected:
    std::optional<int> serverVolume() const {
        return GetParam().cap == PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING
                   ? server->sourceVolume(QStringLiteral("mic"))
                   : server->sinkVolume(QStringLiteral("speakers"));
    }
    // Goes past the stack, straight to the server, as a desktop's mixer would. The pattern "%1%"
    // turns 55 into "55%".
    bool setServerVolume(int percent) const {
        const bool input = GetParam().cap == PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING;
        return server
            ->pactl(
                {input ? QStringLiteral("set-source-volume") : QStringLiteral("set-sink-volume"),
                 input ? QStringLiteral("mic") : QStringLiteral("speakers"),
                 QStringLiteral("%1%").arg(percent)})
            .has_value();
    }
};

TEST_P(VolumeTest, SettingReachesTheServerAndReadsItBack) {
    ASSERT_EQ(openSound(-1, -2), PJ_SUCCESS);
    const unsigned wanted = GetParam().percent;
    // PJ_FALSE sets the open device only, without keeping the value for the next one, so the
    // device has to be open first.
    ASSERT_EQ(pjsua_snd_set_setting(GetParam().cap, &wanted, PJ_FALSE), PJ_SUCCESS);
    EXPECT_EQ(serverVolume(), int(wanted)) << GetParam().what;

    // What the desktop sets is what the stack reads.
    ASSERT_TRUE(setServerVolume(55));
    // 55 is none of the cases' values, so a remembered setting would not pass for a reading.
    unsigned read = 0;
    ASSERT_EQ(pjsua_snd_get_setting(GetParam().cap, &read), PJ_SUCCESS);
    EXPECT_EQ(read, 55u) << GetParam().what;
}

TEST_P(VolumeTest, KeptSettingIsSetWhenTheDeviceOpens) {
    const unsigned wanted = GetParam().percent;
    // PJ_TRUE keeps the value in the stack until a device opens.
    ASSERT_EQ(pjsua_snd_set_setting(GetParam().cap, &wanted, PJ_TRUE), PJ_SUCCESS);
    ASSERT_EQ(serverVolume(), 100) << "the device is closed: nothing set yet";
    ASSERT_EQ(openSound(-1, -2), PJ_SUCCESS);
    EXPECT_EQ(serverVolume(), int(wanted)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeTest,
    ::testing::Values(
        VolumeCase{"microphone lowered", PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING, 37},
        VolumeCase{"microphone muted", PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING, 0},
        VolumeCase{"speaker lowered", PJMEDIA_AUD_DEV_CAP_OUTPUT_VOLUME_SETTING, 64}));

TEST_F(SoundServerStackTest, VolumeOfADirectionTheDeviceLacksIsRefused) {
    // Speaker only: no microphone to set.
    pjsua_snd_dev_param param;
    pjsua_snd_dev_param_default(&param);
    param.capture_dev = -1;
    param.playback_dev = -2;
    param.mode = PJSUA_SND_DEV_SPEAKER_ONLY;
    ASSERT_EQ(pjsua_set_snd_dev2(&param), PJ_SUCCESS);
    const unsigned wanted = 20;
    EXPECT_NE(pjsua_snd_set_setting(PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING, &wanted, PJ_FALSE),
              PJ_SUCCESS);
    // Still at the starting volume: the refused call did not touch the microphone.
    EXPECT_EQ(server->sourceVolume(QStringLiteral("mic")), 100);
}

} // namespace
