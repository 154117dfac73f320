// SPDX-License-Identifier: GPL-2.0-or-later
// Recording calls with a pjsua peer: the file's name, place and mode, the
// peer's voice in it (WAV, and MP3 as a standard decoder reads it), one file
// for a conference, the digits played into a call, and no file when the MP3
// encoder fails.
#include "DesktopSound.h"

#include "../../unit/FileConditions.h"
#include "app/Translate.h"
#include "sip/CallTabs.h"
#include "sip/Dtmf.h"
#include "sip/StatusIcons.h"

#include <QElapsedTimer>

#include <algorithm>
#include <optional>
#include <ostream>

using namespace tallux;
using namespace tallux::testing;

namespace {

constexpr int kPortA = 15195;
constexpr int kPortB = 15196;
constexpr double kToneA = 600;
constexpr double kToneB = 1400;

// Tells two cases apart: -2 means the call has no data, -1 that the call is there but has no
// recorder. The waits for >= 0 take both as "not yet".
int recorderOfCall(int callId) {
    CallData* data = callDataOf(callId);
    if (!data)
        return -2;
    CallDataLock guard(data->lock);
    return data->recorderId;
}

// A format, and the codec list that sets the bridge's clock rate (8 kHz for
// G.711, 16 kHz for G.722, 24 kHz for Opus).
struct FormatCase {
    const char* name;
    const char* setting;
    const char* extension;
    const char* codecs;
};

// GoogleTest finds this by the argument's type and prints the case's name in its messages in place
// of the raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordingFormatTest : public DesktopSoundTest,
                            public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RecordingFormatTest, RecordedCallHoldsThePeersVoiceInAFileNamedByTheCall) {
    SettingsStore& store = settingsStore();
    store.recordingFormat = QString::fromUtf8(GetParam().setting);
    store.audioCodecs = QString::fromUtf8(GetParam().codecs);
    store.recordingPath = QStringLiteral("Recordings");
    store.autoRecording = true;
    ASSERT_TRUE(startEngine());
    PjsuaPeer& peer = startTonePeer(kPortA, kToneA);
    const int callId = callPeer(peer, QStringLiteral("200"));
    ASSERT_GE(callId, 0);
    QElapsedTimer recorded;
    recorded.start();
    ASSERT_TRUE(processUntil([&] { return recorderOfCall(callId) >= 0; }));
    processFor(3000);
    endCalls();
    const double seconds = double(recorded.elapsed()) / 1000;

    ASSERT_EQ(recordings().size(), 1) << recordings().join(u' ').toStdString();
    const QString name = recordings().first();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}-200-outgoing-[^.]*\\") +
                                   QString::fromUtf8(GetParam().extension) + u'$')
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    const QString path = recordingsFolder() + u'/' + name;
    EXPECT_EQ(tallux::test::fileMode(path), 0600);
    EXPECT_EQ(tallux::test::fileMode(recordingsFolder()), 0700);

    const std::optional<Recording> heard = store.recordingFormat == QLatin1String("wav")
                                               ? std::optional(readWav(path))
                                               : decodeMp3(path);
    ASSERT_TRUE(heard && heard->rate > 0) << "a standard decoder reads " << name.toStdString();
    // The recording holds the call: never more than it lasted, and at least
    // half of it (on a loaded machine the media clock may lose frames, and
    // the call's first moments may pass before the recording starts).
    EXPECT_LE(heard->seconds(), seconds + 1.0);
    EXPECT_GE(heard->seconds(), seconds / 2);
    EXPECT_GE(blocksWithTone(toneShares(firstChannel(*heard), kToneA)), 15);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RecordingFormatTest,
    ::testing::Values(FormatCase{"wav", "wav", ".wav", "PCMA/8000/1"},
                      FormatCase{"mp3", "mp3", ".mp3", "PCMA/8000/1"},
                      FormatCase{"wav_g722", "wav", ".wav", "G722/16000/1 PCMA/8000/1"},
                      FormatCase{"mp3_opus", "mp3", ".mp3", "opus/48000/2 PCMA/8000/1"}),
    [](const ::testing::TestParamInfo<FormatCase>& format) {
        // The case's own name is used since the format alone is not unique: wav and mp3 each
        // appear twice with different codecs.
        return std::string(format.param.name);
    });

// Automatic recording is not switched on here, so recording begins with the event posted for call
// A, after the merge.
TEST_F(DesktopSoundTest, ConferenceOfThreeIsRecordedToOneFile) {
    SettingsStore& store = settingsStore();
    store.recordingFormat = QStringLiteral("wav");
    store.recordingPath = QStringLiteral("Recordings");
    ASSERT_TRUE(startEngine());
    PjsuaPeer& peerA = startTonePeer(kPortA, kToneA);
    PjsuaPeer& peerB = startTonePeer(kPortB, kToneB);
    const int callA = callPeer(peerA, QStringLiteral("a"));
    ASSERT_GE(callA, 0);
    const int callB = callPeer(peerB, QStringLiteral("b"));
    ASSERT_GE(callB, 0);
    mergeAll();
    // The conference must stand before recording starts, or the recorder would begin with a single
    // call.
    ASSERT_TRUE(processUntil([&] { return mediaActive(callA) && mediaActive(callB); }));

    // Recording one member records the conference.
    postEngineEvent(new CallRecordingEvent({callA, true}));
    // The event is handled by the event loop, so the recorder appears only after some processing.
    ASSERT_TRUE(processUntil([&] { return recorderOfCall(callA) >= 0; }));
    // A's recorder id is known to be 0 or more here, so equal ids mean that both calls share one
    // real recorder.
    EXPECT_EQ(recorderOfCall(callB), recorderOfCall(callA));
    processFor(3000);
    endCalls();

    ASSERT_EQ(recordings().size(), 1) << recordings().join(u' ').toStdString();
    const Recording heard = readWav(recordingsFolder() + u'/' + recordings().first());
    // 15 blocks of 100 ms are half of the three seconds recorded.
    EXPECT_GE(blocksWithTone(toneShares(heard, kToneA)), 15) << "the first peer";
    EXPECT_GE(blocksWithTone(toneShares(heard, kToneB)), 15) << "the second peer";
}

TEST_F(DesktopSoundTest, DigitsPlayedIntoARecordedCallAreInItsFile) {
    SettingsStore& store = settingsStore();
    store.recordingFormat = QStringLiteral("wav");
    store.recordingPath = QStringLiteral("Recordings");
    store.autoRecording = true;
    store.DTMFMethod = 1; // tones in the call's audio
    ASSERT_TRUE(startEngine());
    // A silent peer, so tones found in the file can only be the digits we played.
    peers.push_back(std::make_unique<PjsuaPeer>(kPortA)); // says nothing
    const int callId = callPeer(*peers.back(), QStringLiteral("a"));
    ASSERT_GE(callId, 0);
    // Digits sent before the recorder exists would be missing from the file.
    ASSERT_TRUE(processUntil([&] { return recorderOfCall(callId) >= 0; }));
    // The same digit four times gives the two frequencies more blocks to show up in than a single
    // short tone would.
    sendDtmf(QStringLiteral("1111"), callId, true);
    processFor(1500);
    endCalls();

    ASSERT_EQ(recordings().size(), 1);
    const Recording heard = readWav(recordingsFolder() + u'/' + recordings().first());
    // "1": 697 Hz and 1209 Hz.
    EXPECT_GE(blocksWithTone(toneShares(heard, 697), 0), 3);
    // A DTMF digit is a pair of tones, so both frequencies must be found; one alone would not be a
    // "1".
    EXPECT_GE(blocksWithTone(toneShares(heard, 1209), 0), 3);
}

// Reports failure at each step, so no use of it can lead to a working recording.
class FailingEncoder final : public Mp3Encoder {
public:
    bool start(unsigned, unsigned) override { return false; }
    bool encode(const std::int16_t*, unsigned, std::vector<unsigned char>&) override {
        return false;
    }
    bool finish(std::vector<unsigned char>&) override { return false; }
};

TEST_F(DesktopSoundTest, FailingMp3EncoderLeavesTheCallUnrecordedAndNoFile) {
    SettingsStore& store = settingsStore();
    store.recordingFormat = QStringLiteral("mp3");
    store.recordingPath = QStringLiteral("Recordings");
    store.autoRecording = true;
    setMp3EncoderFactory([] { return std::make_unique<FailingEncoder>(); });
    ASSERT_TRUE(startEngine());
    PjsuaPeer& peer = startTonePeer(kPortA, kToneA);
    const int callId = callPeer(peer, QStringLiteral("a"));
    ASSERT_GE(callId, 0);
    processFor(1000);
    EXPECT_EQ(recorderOfCall(callId), -1);
    EXPECT_TRUE(mediaActive(callId)) << "the call goes on";
    // The user is told on the call's tab and the status line.
    const QString told = translate(QStringLiteral("The call could not be recorded"));
    const CallTab* tab = callTabs().forCall(callId);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->history.filter(told).size(), 1) << tab->history.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(ui.statuses.begin(), ui.statuses.end(), [&](const Status& s) {
        return s.text == told && s.icon == kIconError;
    }));
    endCalls();
    EXPECT_TRUE(recordings().isEmpty()) << recordings().join(u' ').toStdString();
}

// A party with a user part of hundreds of characters is recorded all the same.
TEST_F(DesktopSoundTest, APartysLongUserPartStillGivesARecording) {
    SettingsStore& store = settingsStore();
    store.recordingPath = QStringLiteral("Recordings");
    store.autoRecording = true;
    ASSERT_TRUE(startEngine());
    PjsuaPeer& peer = startTonePeer(kPortA, kToneA);
    const int callId = callPeer(peer, QString(300, u'7'));
    ASSERT_GE(callId, 0);
    ASSERT_TRUE(processUntil([&] { return recorderOfCall(callId) >= 0; }));
    endCalls();
    ASSERT_EQ(recordings().size(), 1);
    EXPECT_LE(recordings().first().toUtf8().size(), 200) << recordings().first().toStdString();
}

} // namespace
