// SPDX-License-Identifier: GPL-2.0-or-later
// The program's sounds and devices on a sound server: devices chosen by
// name, the ring tone on the ring device until the call is answered, the
// call on the call device, the ringback and its repeat, the beep before an
// automatic answer, and the device refresh when sinks come and go.
#include "DesktopSound.h"

#include "devices/BridgeLevels.h"
#include "devices/DeviceChoice.h"
#include "devices/DeviceRefresh.h"
#include "devices/SoundDevice.h"

#include "../../unit/QtPrinters.h"

#include <QFile>

#include <ostream>

using namespace tallux;
using namespace tallux::testing;

namespace {

constexpr int kPeerPort = 15190;
constexpr int kSippPort = 15191;
constexpr double kPeerTone = 1000;
const QString kProgram = QStringLiteral("sip:alice@127.0.0.1:5060");
const QString kRefreshLine = QStringLiteral("Execute refresh devices");

// Blocks of 100 ms at 8 kHz louder than silence; their first indices after
// each quiet stretch of at least `gap` blocks.
std::vector<std::size_t> burstStarts(const std::vector<int16_t>& samples, std::size_t gap = 5) {
    std::vector<std::size_t> starts;
    std::size_t quiet = gap;
    for (std::size_t block = 0; (block + 1) * 800 <= samples.size(); ++block) {
        const std::vector<int16_t> part(samples.begin() + std::ptrdiff_t(block * 800),
                                        samples.begin() + std::ptrdiff_t((block + 1) * 800));
        if (rms(part) > 500) {
            if (quiet >= gap)
                starts.push_back(block);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return starts;
}

// The name the stack lists under the number, empty for a default.
QString deviceName(int number) {
    const std::vector<StackDevice> devices = stackDevices();
    return number >= 0 && std::size_t(number) < devices.size() ? devices[std::size_t(number)].name
                                                               : QString();
}

struct NamesCase {
    const char* what;
    const char* input;
    const char* output;
    const char* ring;
    bool found; // false: every name falls back to the stack's default
};

void PrintTo(const NamesCase& c, std::ostream* out) {
    *out << c.what;
}

class DeviceNamesTest : public DesktopSoundTest, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(DeviceNamesTest, SettingsResolveByNameWhenTheEngineStarts) {
    const NamesCase& c = GetParam();
    SettingsStore& store = settingsStore();
    store.audioInputDevice = QString::fromUtf8(c.input);
    store.audioOutputDevice = QString::fromUtf8(c.output);
    store.audioRingDevice = QString::fromUtf8(c.ring);
    ASSERT_TRUE(startEngine());

    const SoundDeviceNumbers numbers = soundDeviceNumbers();
    if (c.found) {
        EXPECT_EQ(deviceName(numbers.capture), store.audioInputDevice);
        EXPECT_EQ(deviceName(numbers.playback), store.audioOutputDevice);
        EXPECT_EQ(deviceName(numbers.ring), store.audioRingDevice);
    } else {
        EXPECT_EQ(numbers.capture, kDefaultCaptureDevice);
        EXPECT_EQ(numbers.playback, kDefaultPlaybackDevice);
        EXPECT_EQ(numbers.ring, kDefaultPlaybackDevice);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceNamesTest,
                         ::testing::Values(NamesCase{"the names the sound settings show",
                                                     "Microphone", "Ringer", "Speakers", true},
                                           NamesCase{"no names", "", "", "", false},
                                           NamesCase{"names of devices not there",
                                                     "Headset Microphone", "Dock", "Bell", false},
                                           NamesCase{"a sink's name is no microphone", "Speakers",
                                                     "", "", false}));

TEST_F(DesktopSoundTest, OfTwoDevicesOfOneNameTheLastPlays) {
    // Two sinks of one description are listed under their internal names;
    // names this long are cut to the same text, so the stack lists two
    // devices of one name.
    const QString stem = QStringLiteral("twin_") + QString(70, u'x');
    ASSERT_GE(sound->loadNullSink(stem + QStringLiteral("_first"), QStringLiteral("Twin")), 0);
    ASSERT_GE(sound->loadNullSink(stem + QStringLiteral("_second"), QStringLiteral("Twin")), 0);
    ASSERT_TRUE(startEngine());
    const std::vector<StackDevice> devices = stackDevices();
    QString shared;
    for (std::size_t i = 0; i + 1 < devices.size() && shared.isEmpty(); ++i)
        if (devices[i].name.startsWith(QStringLiteral("twin_")) &&
            devices[i].name == devices[i + 1].name)
            shared = devices[i].name;
    ASSERT_FALSE(shared.isEmpty()) << "the stack lists the two sinks under one name";

    settingsStore().audioOutputDevice = shared;
    resolveDevices();
    openSoundDevice(soundDeviceNumbers().playback);
    EXPECT_TRUE(processUntil(
        [&] { return sound->sinksInUse().contains(stem + QStringLiteral("_second")); }, 5000))
        << sound->sinksInUse().join(u' ').toStdString();
    EXPECT_FALSE(sound->sinksInUse().contains(stem + QStringLiteral("_first")));
}

TEST_F(DesktopSoundTest, WithoutAMicrophoneTheRingToneStillPlays) {
    ASSERT_TRUE(
        sound->pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-source")}));
    settingsStore().audioRingDevice = QStringLiteral("Ringer");
    ASSERT_TRUE(startEngine());
    playRingTone({});
    EXPECT_GT(loudestBlock(listen(QStringLiteral("ringer"), 4000)), 2000.0)
        << "opened for playback only";
    stopSound();
}

// A custom tone the stack cannot play rings the built-in one, and the log
// tells why once, not at every call.
TEST_F(DesktopSoundTest, ARingToneThatCannotBePlayedRingsTheBuiltInOne) {
    const QString broken = folder.filePath(QStringLiteral("broken.wav"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a sound");
    file.close();
    settingsStore().audioRingDevice = QStringLiteral("Ringer");
    ASSERT_TRUE(startEngine());
    for (int call = 0; call < 2; ++call) {
        playRingTone(broken);
        EXPECT_GT(loudestBlock(listen(QStringLiteral("ringer"), 4000)), 2000.0) << "call " << call;
        stopSound();
    }
    stopEngine();
    QFile stackLog(settingsStore().logFilePath);
    ASSERT_TRUE(stackLog.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(stackLog.readAll()).count(QStringLiteral("cannot be played")), 1);
}

// At the bridge's clock rate for G.711 (8 kHz) and G.722 (16 kHz).
class RingAndCallTest : public DesktopSoundTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(RingAndCallTest, IncomingCallRingsOnTheRingerUntilAnsweredThenTheCallIsOnTheSpeakers) {
    SettingsStore& store = settingsStore();
    store.audioCodecs = QString::fromUtf8(GetParam());
    store.audioRingDevice = QStringLiteral("Ringer");
    store.audioOutputDevice = QStringLiteral("Speakers");
    ASSERT_TRUE(startEngine());
    startTonePeer(kPeerPort, kPeerTone, {kProgram, QStringLiteral("--text")});
    ASSERT_TRUE(processUntil([&] { return ringingCallId() >= 0 && desktop.ringTones > 0; }));
    const int callId = ringingCallId();

    // Longer than an idle null sink's block (SoundServer.h) on both.
    const auto ringer = sound->record(QStringLiteral("ringer.monitor"));
    const std::vector<int16_t> speakersWhileRinging = listen(QStringLiteral("speakers"), 4000);
    const std::vector<int16_t> ringerWhileRinging = ringer->stop();
    EXPECT_GT(loudestBlock(ringerWhileRinging), 2000.0) << "the ring tone on the ringer";
    EXPECT_LT(loudestBlock(speakersWhileRinging), 50.0) << "nothing on the speakers";

    answerCall(callId, 0);
    ASSERT_TRUE(processUntil([&] { return mediaActive(callId); }));
    const auto ringerAfter = sound->record(QStringLiteral("ringer.monitor"));
    const std::vector<int16_t> speakersInCall = listen(QStringLiteral("speakers"), 4000);
    const std::vector<int16_t> ringerInCall = ringerAfter->stop();
    EXPECT_LT(loudestBlock(ringerInCall), 50.0) << "answering stopped the ring tone";
    // The last second: the peer's tone, whatever the sink's start took.
    const std::vector<double> shares = toneShares(monitorRecording(speakersInCall), kPeerTone);
    EXPECT_GE(blocksWithTone(shares, shares.size() > 10 ? shares.size() - 10 : 0), 8)
        << "the peer's voice on the speakers";
    const std::optional<BridgeSignal> meters = readBridgeSignal();
    ASSERT_TRUE(meters.has_value());
    EXPECT_GT(meters->speaker, 0) << "the meter shows the peer";
    // The peer also offers real-time text; the answer turns it down.
    EXPECT_TRUE(stackLog().contains(QStringLiteral("m=text 0 "))) << "text refused in the answer";

    endCalls();
    // Nothing plays and no call runs: the sound device closes.
    EXPECT_TRUE(processUntil(
        [&] { return sound->sinksInUse().isEmpty() && sound->sourcesInUse().isEmpty(); }, 5000))
        << sound->sinksInUse().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Codecs, RingAndCallTest,
                         ::testing::Values("PCMA/8000/1 PCMU/8000/1", "G722/16000/1 PCMA/8000/1"),
                         [](const ::testing::TestParamInfo<const char*>& codecs) {
                             return std::string(codecs.index == 0 ? "g711" : "g722");
                         });

TEST_F(DesktopSoundTest, RingbackPlaysOnTheSpeakersAndRepeats) {
    SettingsStore& store = settingsStore();
    store.audioRingDevice = QStringLiteral("Ringer");
    store.audioOutputDevice = QStringLiteral("Speakers");
    ASSERT_TRUE(startEngine());
    SippPeer callee(QStringLiteral("callee_cancelled.xml"), kSippPort);
    ASSERT_TRUE(placeCall(QStringLiteral("200@127.0.0.1:%1").arg(kSippPort)));

    const auto ringer = sound->record(QStringLiteral("ringer.monitor"));
    const std::vector<int16_t> speakers = listen(QStringLiteral("speakers"), 12000);
    const std::vector<int16_t> onRinger = ringer->stop();
    hangupAll(false);
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString();

    // The first ringback may fall into the sink's first block; those after
    // it come every 4.5 s.
    const std::vector<std::size_t> starts = burstStarts(speakers);
    ASSERT_GE(starts.size(), 2u) << "ringback bursts on the speakers";
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 40u) << "burst " << i;
        EXPECT_LE(starts[i] - starts[i - 1], 50u) << "burst " << i;
    }
    EXPECT_LT(loudestBlock(onRinger), 50.0) << "the ringback is no ring tone";
}

TEST_F(DesktopSoundTest, AutomaticAnswerComesAfterTheBeepHasPlayed) {
    SettingsStore& store = settingsStore();
    store.autoAnswer = QStringLiteral("all");
    store.autoAnswerCalls = QStringLiteral("all");
    store.localDTMF = true;
    ASSERT_TRUE(startEngine());
    startTonePeer(kPeerPort, kPeerTone, {kProgram});

    ASSERT_TRUE(processUntil([] { return callCount() > 0; }));
    pjsua_call_id ids[1];
    unsigned count = 1;
    pjsua_enum_calls(ids, &count);
    ASSERT_EQ(count, 1u);
    // Answered only once the beep's file has played to its end.
    EXPECT_TRUE(processUntil([&] { return mediaActive(ids[0]); }));
    EXPECT_EQ(desktop.sounds.first(), QStringLiteral("play ") + kBeepFile);
}

class DeviceRefreshTest : public DesktopSoundTest {
protected:
    int refreshes() const { return logLines(kRefreshLine); }
    // The refresh that follows the reports, and no other for longer than its delay after it.
    bool refreshedTo(int count) {
        if (!processUntil([&] { return refreshes() >= count; }))
            return false;
        processFor(2 * kDeviceRefreshDelayMs);
        return refreshes() == count;
    }
};

TEST_F(DeviceRefreshTest, CallMovesToTheDefaultWhenItsSinkGoesAndBackWhenItReturns) {
    const int desk = sound->loadNullSink(QStringLiteral("desk"), QStringLiteral("Desk"));
    ASSERT_GE(desk, 0);
    settingsStore().audioOutputDevice = QStringLiteral("Desk");
    ASSERT_TRUE(startEngine());
    PjsuaPeer& peer = startTonePeer(kPeerPort, kPeerTone);
    const int callId = callPeer(peer, QStringLiteral("a"));
    ASSERT_GE(callId, 0);
    ASSERT_TRUE(processUntil([&] {
        return sound->sinksInUse() == QStringList{QStringLiteral("desk")};
    })) << sound->sinksInUse().join(u' ').toStdString();
    ASSERT_EQ(refreshes(), 0);

    // Unloading reports the sink, its stream and the server's default: one refresh.
    ASSERT_TRUE(sound->unloadModule(desk));
    EXPECT_TRUE(refreshedTo(1)) << refreshes() << " refreshes";
    EXPECT_GE(logLines(QStringLiteral("OnDeviceStateChanged event, schedule refresh devices")), 1);
    EXPECT_EQ(sound->sinksInUse(), QStringList{QStringLiteral("speakers")});
    EXPECT_TRUE(mediaActive(callId)) << "the call goes on";

    ASSERT_GE(sound->loadNullSink(QStringLiteral("desk"), QStringLiteral("Desk")), 0);
    EXPECT_TRUE(refreshedTo(2)) << refreshes() << " refreshes";
    EXPECT_EQ(sound->sinksInUse(), QStringList{QStringLiteral("desk")});
    EXPECT_TRUE(mediaActive(callId));
}

TEST_F(DeviceRefreshTest, RingToneStaysOnTheRingDeviceThroughARefresh) {
    SettingsStore& store = settingsStore();
    store.audioRingDevice = QStringLiteral("Ringer");
    store.audioOutputDevice = QStringLiteral("Speakers");
    ASSERT_TRUE(startEngine());
    startTonePeer(kPeerPort, kPeerTone, {kProgram});
    ASSERT_TRUE(processUntil([] { return ringingCallId() >= 0; }));
    ASSERT_TRUE(
        processUntil([&] { return sound->sinksInUse() == QStringList{QStringLiteral("ringer")}; }));

    ASSERT_GE(sound->loadNullSink(QStringLiteral("spare"), QStringLiteral("Spare")), 0);
    EXPECT_TRUE(refreshedTo(1));
    EXPECT_EQ(sound->sinksInUse(), QStringList{QStringLiteral("ringer")});
}

} // namespace
