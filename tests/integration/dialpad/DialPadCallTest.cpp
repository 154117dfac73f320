// SPDX-License-Identifier: GPL-2.0-or-later
// The dial pad on the real stack: the page's widgets on the offscreen
// platform drive the engine on 127.0.0.1, the far end is a pjsua peer that
// plays a tone and records what it hears, and the microphone is a sine source
// of a sound server of the test's own. Judged by what the peer received and
// recorded, what the bridge's slots carry and what the sound server was told.
#include "engine/EngineFixture.h"
#include "support/PeerMedia.h"
#include "support/PjsuaPeer.h"
#include "support/SoundServer.h"

#include "../../unit/QtPrinters.h"

#include "devices/SoundDevice.h"
#include "sip/CallOperations.h"
#include "sip/CallUi.h"
#include "ui/dialpad/DialPad.h"
#include "ui/dialpad/LevelSlider.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/CallWindows.h"
#include "ui/shell/Desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>

#include <iostream>

using namespace tallux;
using namespace tallux::testing;

namespace {

constexpr int kPeerPort = 15183;
constexpr double kPeerTone = 600;
constexpr double kMicrophoneTone = 440;

bool mediaActive(int callId) {
    pjsua_call_info info;
    return callId >= 0 && pjsua_call_get_info(callId, &info) == PJ_SUCCESS &&
           info.state == PJSIP_INV_STATE_CONFIRMED && info.media_status == PJSUA_CALL_MEDIA_ACTIVE;
}

// The mean amplitude (16-bit scale) of what a slot of the bridge receives,
// sampled every 20 ms for `ms` milliseconds.
double receivedAmplitude(pjsua_conf_port_id slot, int ms) {
    double sum = 0;
    int samples = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        unsigned transmitted = 0;
        unsigned received = 0;
        if (pjsua_conf_get_signal_level(slot, &transmitted, &received) == PJ_SUCCESS) {
            // The bridge keeps its levels as complemented mu-law bytes.
            sum += std::abs(pjmedia_ulaw2linear(static_cast<unsigned char>(received ^ 0xff)));
            ++samples;
        }
        processFor(20);
    }
    return samples ? sum / samples : 0;
}

float receiveFactor(pjsua_conf_port_id slot) {
    pjsua_conf_port_info info;
    return pjsua_conf_get_port_info(slot, &info) == PJ_SUCCESS ? info.rx_level_adj : -1;
}

class DialPadCallTest : public EngineTest {
protected:
    SoundServer sound;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<CallWindows> calls;
    DialPad* pad = nullptr;
    std::unique_ptr<PjsuaPeer> peer;

    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(sound.started()) << sound.log().toStdString();
        sound.useInThisProcess();
        // The microphone hears a steady tone.
        ASSERT_GE(sound.loadModule(QStringLiteral("module-sine-source"),
                                   {QStringLiteral("source_name=tone"), QStringLiteral("rate=8000"),
                                    QStringLiteral("frequency=%1").arg(kMicrophoneTone)}),
                  0);
        ASSERT_TRUE(sound.pactl({QStringLiteral("set-default-source"), QStringLiteral("tone")}));
        soundDeviceNumbers() = {};

        SettingsStore& store = settingsStore();
        store.accountId = 0; // the local account on 127.0.0.1:5060
        store.sourcePort = 5060;
        store.localDTMF = false;

        desktop = std::make_unique<Desktop>(store);
        calls = std::make_unique<CallWindows>(*desktop);
        desktop->levels.onApply = [this] {
            calls->applyAudioLevels();
        };
        desktop->levels.engineRunning = [] {
            return engineStarted.load();
        };
        window = std::make_unique<MainWindow>(*desktop);
        desktop->window = window.get();
        pad = new DialPad(*desktop, engineDialPadActions({}));
        window->setPage(MainWindow::PhoneTab, pad);
        window->selectTab(MainWindow::PhoneTab);
        window->place();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        setCallUi(calls.get());

        const QString tone = folder.filePath(QStringLiteral("tone.wav"));
        writeTone(tone, kPeerTone);
        peer = std::make_unique<PjsuaPeer>(
            kPeerPort,
            QStringList{QStringLiteral("--play-file=") + tone, QStringLiteral("--auto-play"),
                        QStringLiteral("--rec-file=") + heardFile(), QStringLiteral("--auto-rec")});
        ASSERT_TRUE(startEngine());
    }
    void TearDown() override {
        if (HasFailure() && peer)
            std::cerr << peer->report() << '\n';
        if (engineStarted)
            pjsua_call_hangup_all();
        processFor(200);
        EngineTest::TearDown();
        setCallUi(nullptr);
        window.reset();
        calls.reset();
        desktop.reset();
        peer.reset();
    }

    QString heardFile() const { return folder.filePath(QStringLiteral("heard.wav")); }
    QWidget* key(QChar caption) const {
        return pad->findChild<QWidget*>(QStringLiteral("key ") + caption);
    }
    static void type(const QString& keys) {
        for (QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
};

} // namespace

TEST_F(DialPadCallTest, ACallTypedOnThePadCarriesDigitsLevelsAndMutes) {
    // The number typed into the box, then Enter.
    QComboBox* box = pad->findChild<QComboBox*>(QStringLiteral("number"));
    box->setFocus();
    type(peer->uri(QStringLiteral("pad")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const int callId = currentCallId();
    ASSERT_TRUE(processUntil([&] { return mediaActive(callId); }));
    QElapsedTimer sinceMedia;
    sinceMedia.start();
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_EQ(pad->history(), QStringList(peer->uri(QStringLiteral("pad"))));

    // The meters move while the call has media.
    LevelSlider* speaker = pad->findChild<LevelSlider*>(QStringLiteral("Speaker Level"));
    LevelSlider* microphone = pad->findChild<LevelSlider*>(QStringLiteral("Microphone Level"));
    EXPECT_TRUE(processUntil([&] { return pad->levelMetersRunning(); }, 1000));
    EXPECT_TRUE(processUntil([&] { return speaker->meter() > 0 && microphone->meter() > 0; }, 3000))
        << "speaker " << speaker->meter() << ", microphone " << microphone->meter();

    // Once the microphone's tone flows (the sound server takes its time to
    // start the source), it is muted for two seconds, then back.
    ASSERT_TRUE(processUntil([] { return receivedAmplitude(0, 100) > 200; }, 8000));
    const qint64 toneAt = sinceMedia.elapsed();
    processFor(1500);
    QAbstractButton* mute = pad->findChild<QAbstractButton*>(QStringLiteral("Mute Microphone"));
    QTest::mouseClick(mute, Qt::LeftButton);
    const qint64 mutedAt = sinceMedia.elapsed();
    EXPECT_EQ(receiveFactor(0), 0.0f);
    processFor(2500);
    QTest::mouseClick(mute, Qt::LeftButton);
    const qint64 unmutedAt = sinceMedia.elapsed();
    processFor(1500);

    // Digits typed on the keys and into the box ("/" is "#") reach the peer
    // as RFC 2833 events; the microphone comes back after their tones.
    key(u'1')->setFocus();
    type(QStringLiteral("12"));
    box->setFocus();
    type(QStringLiteral("/"));
    processUntil([&] { return peer->receivedDigits().size() >= 3; });
    EXPECT_EQ(peer->receivedDigits(), QStringLiteral("12#"));
    EXPECT_TRUE(processUntil([] { return receiveFactor(0) == 1.0f; }, 4000))
        << "the microphone's level is applied again once the tones are done";

    // The speaker slider at 50 halves what the user hears of the call.
    const pjsua_conf_port_id slot = pjsua_call_get_conf_port(callId);
    const double full = receivedAmplitude(slot, 1000);
    speaker->setValue(50);
    processFor(200);
    const double half = receivedAmplitude(slot, 1000);
    ASSERT_GT(full, 500) << "the peer's tone arrives";
    EXPECT_NEAR(half / full, 0.5, 0.08) << full << " then " << half;

    // The microphone slider sets the device's own volume; the bridge passes
    // the signal on unchanged.
    microphone->setValue(40);
    EXPECT_TRUE(
        processUntil([&] { return sound.sourceVolume(QStringLiteral("tone")) == 40; }, 3000))
        << sound.sourceVolume(QStringLiteral("tone")).value_or(-1);
    EXPECT_EQ(receiveFactor(0), 1.0f);
    EXPECT_EQ(settingsStore().volumeInput, 40);

    // The call ends: so do the meters.
    pad->endCall();
    ASSERT_TRUE(processUntil([] { return pjsua_call_get_count() == 0; }, 5000));
    EXPECT_TRUE(processUntil([&] { return !pad->levelMetersRunning(); }, 1000));
    EXPECT_EQ(speaker->meter(), 0);

    // What the peer heard: the microphone's tone, silence while muted, the
    // tone again after.
    ASSERT_TRUE(peer->quit());
    const Recording heard = readWav(heardFile());
    ASSERT_GT(heard.rate, 0);
    const auto shares = toneShares(heard, kMicrophoneTone);
    const auto block = [](qint64 ms) {
        return size_t(std::max<qint64>(ms, 0) / 100);
    };
    const size_t before = block(mutedAt - 300) - block(toneAt + 300);
    EXPECT_GE(blocksWithTone(shares, block(toneAt + 300), block(mutedAt - 300)), int(before) - 1);
    const size_t mutedFrom = block(mutedAt + 400);
    const size_t mutedTo = block(unmutedAt - 300);
    ASSERT_LT(mutedFrom, mutedTo);
    for (size_t i = mutedFrom; i < std::min(mutedTo, shares.size()); ++i)
        EXPECT_EQ(shares[i], -1) << "block " << i << " of the muted time is not silent";
    EXPECT_GE(blocksWithTone(shares, block(unmutedAt + 400), block(unmutedAt + 1300)), 7);
}
