// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Calls with the program's real sounds and recordings, as its windows have
// them, on a sound server of the test's own: sinks "speakers" (the default)
// and "ringer", source "mic". The stack's log is on (the device refresh
// writes its lines there) and recordings go below the test's folder.
#include "CallFixture.h"
#include "support/AudioFiles.h"
#include "support/PjsuaPeer.h"

#include "devices/Recorders.h"
#include "devices/Sounds.h"
#include "sip/CallRecording.h"

#include <QDir>
#include <QRegularExpression>

#include <iostream>
#include <memory>
#include <vector>

namespace tallux::testing {

// What the call window's side does with sounds and recordings; the rest is
// recorded as in RecordingCallUi.
class DesktopSoundUi : public RecordingCallUi {
public:
    void playSound(const QString& file, bool once) override {
        sounds << QStringLiteral("play ") + file;
        playSoundOnce(file,
                      once ? std::function<void()>([] { postEngineEvent(new PlaybackDoneEvent); })
                           : nullptr);
    }
    void stopSound() override {
        sounds << QStringLiteral("stop");
        tallux::stopSound();
    }
    void startRingTone(const QString& file) override {
        ++ringTones;
        playRingTone(file);
    }
    void stopRingTone() override {
        windows << QStringLiteral("ring stop");
        tallux::stopRingTone();
    }
    bool startRecording(int callId) override { return startCallRecording(callId); }
    void stopRecording(CallData& call) override { stopCallRecording(call, false); }
};

// The loudest 100 ms of 8 kHz samples (root mean square).
inline double loudestBlock(const std::vector<int16_t>& samples, std::size_t from = 0) {
    double loudest = 0;
    for (std::size_t start = from; start + 800 <= samples.size(); start += 800)
        loudest = std::max(
            loudest, rms(std::vector<int16_t>(samples.begin() + std::ptrdiff_t(start),
                                              samples.begin() + std::ptrdiff_t(start + 800))));
    return loudest;
}

inline Recording monitorRecording(const std::vector<int16_t>& samples) {
    return Recording{8000, 1, std::vector<qint16>(samples.begin(), samples.end())};
}

inline bool mediaActive(int callId) {
    pjsua_call_info info;
    return callId >= 0 && pjsua_call_get_info(callId, &info) == PJ_SUCCESS &&
           info.state == PJSIP_INV_STATE_CONFIRMED && info.media_status == PJSUA_CALL_MEDIA_ACTIVE;
}

class DesktopSoundTest : public CallTest {
protected:
    DesktopSoundUi desktop;
    std::vector<std::unique_ptr<PjsuaPeer>> peers;

    void SetUp() override {
        CallTest::SetUp();
        SettingsStore& store = settingsStore();
        store.exeDir = QStringLiteral(TALLUX_SOUNDS);
        store.dataDir = folder.path() + u'/';
        store.enableLog = true;
        store.logFilePath = folder.filePath(QStringLiteral("tallux_log.txt"));
        desktop.log = log.get();
        setCallUi(&desktop);
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& peer : peers)
                std::cerr << peer->report() << '\n';
        CallTest::TearDown();
        peers.clear();
        desktop.log = nullptr;
        setMp3EncoderFactory({});
    }

    // A pjsua peer that answers (or, given a URI in `more`, calls the
    // program) and plays a tone into its calls.
    PjsuaPeer& startTonePeer(int port, double hz, const QStringList& more = {}) {
        const QString tone = folder.filePath(QStringLiteral("tone%1.wav").arg(port));
        EXPECT_TRUE(writeTone(tone, hz));
        peers.push_back(
            std::make_unique<PjsuaPeer>(port, QStringList{QStringLiteral("--play-file=") + tone,
                                                          QStringLiteral("--auto-play")} +
                                                  more));
        return *peers.back();
    }
    // Calls the peer and waits until the call's media flows; -1 when it does not.
    int callPeer(const PjsuaPeer& peer, const QString& user) {
        if (!placeCall(peer.uri(user)))
            return -1;
        const int callId = currentCallId();
        return processUntil([&] { return mediaActive(callId); }) ? callId : -1;
    }
    void endCalls() {
        hangupAll(false);
        processUntil([] { return callCount() == 0; }, 5000);
    }

    // Records a monitor for a while, the window thread running meanwhile.
    std::vector<int16_t> listen(const QString& sink, int milliseconds) {
        const auto recording = sound->record(sink + QStringLiteral(".monitor"));
        processFor(milliseconds);
        return recording->stop();
    }

    QString stackLog() const {
        QFile file(settingsStore().logFilePath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    int logLines(const QString& text) const { return int(stackLog().count(text)); }

    QString recordingsFolder() const { return folder.filePath(QStringLiteral("Recordings")); }
    QStringList recordings() const {
        return QDir(recordingsFolder()).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace tallux::testing
