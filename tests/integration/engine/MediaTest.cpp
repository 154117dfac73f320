// SPDX-License-Identifier: GPL-2.0-or-later
// Media between the program and pjsua console peers: hold, the local
// conference and RFC 2833 digits, judged by what the peers logged and recorded.
#include "CallFixture.h"
#include "support/AudioFiles.h"
#include "support/PeerMedia.h"
#include "support/PjsuaPeer.h"

#include "../../unit/QtPrinters.h"

#include "sip/Dtmf.h"

#include <QRegularExpression>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

using namespace tallux;
using namespace tallux::testing;

namespace {

// Places calls from the program to pjsua peers and judges the media by the peers' logs, consoles
// and recordings. startTonePeer gives a peer a tone to play and a file to record into, and call()
// returns once the media is active. The merge and hold tests then end the calls and quit the peers
// before they read what these wrote, so that the files are complete.
constexpr int kPortA = 15180;
constexpr int kPortB = 15181;
// Both tones lie below 4 kHz, the upper bound at an 8 kHz clock rate, and 1400 is no multiple of
// 600, so a harmonic of one is not taken for the other.
constexpr double kToneA = 600;
constexpr double kToneB = 1400;

// A negative id is sorted out before pjsua is asked. The call must also be confirmed, so media
// that flows before the answer does not count.
bool mediaIs(int callId, pjsua_call_media_status status) {
    pjsua_call_info info;
    return callId >= 0 && pjsua_call_get_info(callId, &info) == PJ_SUCCESS &&
           info.state == PJSIP_INV_STATE_CONFIRMED && info.media_status == status;
}

// The tab's status lines without their times.
QStringList historyOf(int callId) {
    static const QRegularExpression stamp(QStringLiteral("^\\[[^\\]]*\\]\\s+"));
    QStringList lines;
    // Without a tab the list stays empty. The loop copies each line, so removing the stamp leaves
    // the tab's own history as it was.
    if (const CallTab* tab = callTabs().forCall(callId))
        for (QString line : tab->history)
            lines << line.remove(stamp);
    return lines;
}

class MediaTest : public CallTest {
protected:
    // Held by pointer, so the references that startPeer returns stay valid when a second peer
    // makes the vector grow.
    std::vector<std::unique_ptr<PjsuaPeer>> peers;

    PjsuaPeer& startPeer(int port, const QStringList& extra = {}) {
        peers.push_back(std::make_unique<PjsuaPeer>(port, extra));
        return *peers.back();
    }
    // The peer answers with its tone and records what it hears.
    PjsuaPeer& startTonePeer(int port, double hz) {
        // The port in the names keeps two peers apart: port 15180 plays tone15180.wav and records
        // heard15180.wav.
        const QString tone = folder.filePath(QStringLiteral("tone%1.wav").arg(port));
        EXPECT_TRUE(writeTone(tone, hz));
        return startPeer(port,
                         {QStringLiteral("--play-file=") + tone, QStringLiteral("--auto-play"),
                          QStringLiteral("--rec-file=") + folder.filePath(recording(port)),
                          QStringLiteral("--auto-rec")});
    }
    static QString recording(int port) { return QStringLiteral("heard%1.wav").arg(port); }

    // Calls the peer and waits until the call's media flows.
    int call(const PjsuaPeer& peer, const QString& user) {
        // Returns -1 if the call cannot be placed or its media does not start in time, so callers
        // check for an id of at least 0.
        if (!placeCall(peer.uri(user)))
            return -1;
        const int callId = currentCallId();
        return processUntil([&] { return mediaIs(callId, PJSUA_CALL_MEDIA_ACTIVE); }) ? callId : -1;
    }
    void endCalls() {
        hangupAll(false);
        processUntil([] { return callCount() == 0; }, 5000);
    }

    void TearDown() override {
        // The reports are printed while the peers still exist. They are destroyed last, after the
        // base class has stopped the engine.
        if (HasFailure())
            for (const auto& peer : peers)
                std::cerr << peer->report() << '\n';
        CallTest::TearDown();
        peers.clear();
    }
};

} // namespace

TEST_F(MediaTest, HoldAndResumeChangeTheDirectionTheyOffer) {
    ASSERT_TRUE(startEngine());
    PjsuaPeer& peer = startPeer(kPortA);
    const int callId = call(peer, QStringLiteral("a"));
    ASSERT_GE(callId, 0);

    toggleHold();
    // Each change must be complete before the next toggle, so that hold and resume appear as
    // separate INVITEs in the peer's log.
    ASSERT_TRUE(processUntil([&] { return mediaIs(callId, PJSUA_CALL_MEDIA_LOCAL_HOLD); }));
    toggleHold();
    ASSERT_TRUE(processUntil([&] { return mediaIs(callId, PJSUA_CALL_MEDIA_ACTIVE); }));
    const auto holdLines = [&] {
        return historyOf(callId).filter(QRegularExpression(QStringLiteral("Hold|Active")));
    };
    // mediaIs asks the stack directly, and the tab's lines may come later. The result is not
    // checked here because the comparison below shows what is missing.
    processUntil([&] { return holdLines().size() >= 3; }, 2000);

    EXPECT_EQ(holdLines(),
              (QStringList{QStringLiteral("Call is Active"), QStringLiteral("Call on Local Hold"),
                           QStringLiteral("Call is Active")}));
    endCalls();
    ASSERT_TRUE(peer.quit());
    // The first INVITE offers both directions, the hold offers sending only, and the resume offers
    // both again.
    EXPECT_EQ(receivedInviteDirections(peer.log()),
              (QStringList{QStringLiteral("sendrecv"), QStringLiteral("sendonly"),
                           QStringLiteral("sendrecv")}));
}

// The bridge mixes at the clock rate the codec list sets: 8 kHz for G.711,
// 24 kHz with Opus.
class MergeTest : public MediaTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MergeTest, MergedCallsHearEachOther) {
    settingsStore().audioCodecs = QString::fromUtf8(GetParam());
    ASSERT_TRUE(startEngine());
    PjsuaPeer& peerA = startTonePeer(kPortA, kToneA);
    PjsuaPeer& peerB = startTonePeer(kPortB, kToneB);
    const int callA = call(peerA, QStringLiteral("a"));
    ASSERT_GE(callA, 0);
    // Started as soon as A's media is active, so its elapsed time roughly gives the position in
    // A's recording.
    QElapsedTimer sinceA;
    sinceA.start();
    const int callB = call(peerB, QStringLiteral("b"));
    ASSERT_GE(callB, 0);
    ASSERT_TRUE(processUntil([&] { return mediaIs(callA, PJSUA_CALL_MEDIA_LOCAL_HOLD); }))
        << "placing the second call holds the first";
    processFor(1000); // A, held, would hear B here if the hold leaked
    // Taken before the merge, to bound the part of the recording that must be free of B. A block
    // is 100 ms and 300 ms are left as margin: at 1500 this is (1500 - 300) / 100 = 12 blocks. The
    // second waited above keeps the value from going negative.
    const qint64 mergedAt = sinceA.elapsed();

    mergeAll();
    ASSERT_TRUE(processUntil([&] {
        return mediaIs(callA, PJSUA_CALL_MEDIA_ACTIVE) && mediaIs(callB, PJSUA_CALL_MEDIA_ACTIVE);
    })) << "A: "
        << historyOf(callA).join(u'|').toStdString()
        << "\nB: " << historyOf(callB).join(u'|').toStdString();
    processFor(2000);
    EXPECT_TRUE(mediaIs(callA, PJSUA_CALL_MEDIA_ACTIVE) && mediaIs(callB, PJSUA_CALL_MEDIA_ACTIVE))
        << "the merge holds no member";
    endCalls();
    ASSERT_TRUE(peerA.quit());
    ASSERT_TRUE(peerB.quit());

    const Recording heardA = readWav(folder.filePath(recording(kPortA)));
    const Recording heardB = readWav(folder.filePath(recording(kPortB)));
    ASSERT_GT(heardA.rate, 0);
    ASSERT_GT(heardB.rate, 0);
    // Each recording is searched for the other side's tone; the peer's own tone is looked for
    // separately at the end.
    const auto bAtA = toneShares(heardA, kToneB);
    const auto aAtB = toneShares(heardB, kToneA);
    // Two seconds of mixing: at least one second of each tone at the other side.
    EXPECT_GE(blocksWithTone(bAtA), 10);
    EXPECT_GE(blocksWithTone(aAtB), 10);
    // The recording starts with the call; before the merge A heard nothing of B.
    EXPECT_EQ(blocksWithTone(bAtA, 0, size_t(mergedAt - 300) / 100), 0);
    // Neither heard its own tone back.
    EXPECT_EQ(blocksWithTone(toneShares(heardA, kToneA)), 0);
    EXPECT_EQ(blocksWithTone(toneShares(heardB, kToneB)), 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, MergeTest,
                         ::testing::Values("PCMA/8000/1 PCMU/8000/1", "opus/48000/2 PCMA/8000/1"),
                         [](const ::testing::TestParamInfo<const char*>& codecs) {
                             // The name depends on the index alone, so a third codec list needs a
                             // name of its own: GoogleTest requires them to be unique.
                             return std::string(codecs.index == 0 ? "g711" : "opus");
                         });

TEST_F(MediaTest, Rfc2833DigitsReachThePeer) {
    settingsStore().DTMFMethod = 2;
    ASSERT_TRUE(startEngine());
    PjsuaPeer& peer = startPeer(kPortA);
    const int callId = call(peer, QStringLiteral("a"));
    ASSERT_GE(callId, 0);

    sendDtmf(QStringLiteral("123"), currentCallId(), true);
    static const QRegularExpression digit(
        QStringLiteral("Incoming DTMF on call \\d+: (.), using RFC2833 method"));
    // Reads the whole console anew on each call, so the digits come in order and none is counted
    // twice between polls.
    const auto received = [&] {
        QString digits;
        for (auto it = digit.globalMatch(peer.console()); it.hasNext();)
            digits += it.next().captured(1);
        return digits;
    };
    // Stops at three digits or at the time limit; the exact comparison then catches lost, repeated
    // or swapped ones.
    processUntil([&] { return received().size() >= 3; });
    EXPECT_EQ(received(), QStringLiteral("123"));
}
