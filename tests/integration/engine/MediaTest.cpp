// Media between the program and pjsua console peers: hold, the local
// conference and RFC 2833 digits, judged by what the peers logged and recorded.
#include "CallFixture.h"
#include "support/PjsuaPeer.h"

#include "../../unit/QtPrinters.h"

#include "sip/Dtmf.h"

#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <numbers>
#include <vector>

using namespace tallux;
using namespace tallux::testing;

namespace {

constexpr int kPortA = 15180;
constexpr int kPortB = 15181;
constexpr double kToneA = 600;
constexpr double kToneB = 1400;

// A looping tone for a peer: 16-bit mono 8 kHz PCM, a whole number of cycles.
void writeTone(const QString& path, double hz) {
    constexpr int rate = 8000;
    constexpr int count = rate * 3;
    QByteArray data(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const auto sample = qint16(8000 * std::sin(2 * std::numbers::pi * hz * i / rate));
        qToLittleEndian(sample, data.data() + i * 2);
    }
    QByteArray header;
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        header.append(b, 4);
    };
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        header.append(b, 2);
    };
    header.append("RIFF");
    u32(quint32(36 + data.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    header.append("data");
    u32(quint32(data.size()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header + data);
}

struct Recording {
    int rate = 0;
    std::vector<qint16> samples;
};

// A 16-bit mono WAV; a data chunk without its final size runs to the end.
Recording readWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    Recording wav;
    qsizetype pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        pos += 8;
        if (id == "fmt ") {
            wav.rate = int(qFromLittleEndian<quint32>(bytes.constData() + pos + 4));
        } else if (id == "data") {
            if (size == 0 || pos + size > bytes.size())
                size = bytes.size() - pos;
            for (qsizetype i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(qFromLittleEndian<qint16>(bytes.constData() + pos + i));
            break;
        }
        pos += size + (size & 1);
    }
    return wav;
}

// Per 100 ms block: the share of its energy at `hz` (Goertzel), or -1 when
// the block is too quiet to be more than codec noise.
std::vector<double> toneShares(const Recording& wav, double hz) {
    std::vector<double> shares;
    const size_t block = size_t(wav.rate / 10);
    if (block == 0)
        return shares;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / wav.rate);
    for (size_t start = 0; start + block <= wav.samples.size(); start += block) {
        double s1 = 0, s2 = 0, energy = 0;
        for (size_t i = start; i < start + block; ++i) {
            const double x = wav.samples[i];
            energy += x * x;
            const double s0 = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        const double rms = std::sqrt(energy / double(block));
        shares.push_back(rms < 200 ? -1 : 2 * power / (double(block) * energy));
    }
    return shares;
}

// Blocks in [from, to) that carry the tone as a clear part of their sound.
int blocksWithTone(const std::vector<double>& shares, size_t from = 0, size_t to = SIZE_MAX) {
    int count = 0;
    for (size_t i = from; i < std::min(to, shares.size()); ++i)
        count += shares[i] > 0.25;
    return count;
}

// The SDP direction of each INVITE the peer received, in order.
QStringList receivedInviteDirections(const QString& log) {
    static const QRegularExpression invite(
        QStringLiteral("RX \\d+ bytes Request msg INVITE/.*?--end msg--"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression direction(
        QStringLiteral("^a=(sendrecv|sendonly|recvonly|inactive)\\s*$"),
        QRegularExpression::MultilineOption);
    QStringList directions;
    for (auto it = invite.globalMatch(log); it.hasNext();) {
        const auto m = direction.match(it.next().captured());
        directions << (m.hasMatch() ? m.captured(1) : QStringLiteral("none"));
    }
    return directions;
}

bool mediaIs(int callId, pjsua_call_media_status status) {
    pjsua_call_info info;
    return callId >= 0 && pjsua_call_get_info(callId, &info) == PJ_SUCCESS &&
           info.state == PJSIP_INV_STATE_CONFIRMED && info.media_status == status;
}

// The tab's status lines without their times.
QStringList historyOf(int callId) {
    static const QRegularExpression stamp(QStringLiteral("^\\[[^\\]]*\\]\\s+"));
    QStringList lines;
    if (const CallTab* tab = callTabs().forCall(callId))
        for (QString line : tab->history)
            lines << line.remove(stamp);
    return lines;
}

class MediaTest : public CallTest {
protected:
    std::vector<std::unique_ptr<PjsuaPeer>> peers;

    PjsuaPeer& startPeer(int port, const QStringList& extra = {}) {
        peers.push_back(std::make_unique<PjsuaPeer>(port, extra));
        return *peers.back();
    }
    // The peer answers with its tone and records what it hears.
    PjsuaPeer& startTonePeer(int port, double hz) {
        const QString tone = folder.filePath(QStringLiteral("tone%1.wav").arg(port));
        writeTone(tone, hz);
        return startPeer(port,
                         {QStringLiteral("--play-file=") + tone, QStringLiteral("--auto-play"),
                          QStringLiteral("--rec-file=") + folder.filePath(recording(port)),
                          QStringLiteral("--auto-rec")});
    }
    static QString recording(int port) { return QStringLiteral("heard%1.wav").arg(port); }

    // Calls the peer and waits until the call's media flows.
    int call(const PjsuaPeer& peer, const QString& user) {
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
    ASSERT_TRUE(processUntil([&] { return mediaIs(callId, PJSUA_CALL_MEDIA_LOCAL_HOLD); }));
    toggleHold();
    ASSERT_TRUE(processUntil([&] { return mediaIs(callId, PJSUA_CALL_MEDIA_ACTIVE); }));
    const auto holdLines = [&] {
        return historyOf(callId).filter(QRegularExpression(QStringLiteral("Hold|Active")));
    };
    processUntil([&] { return holdLines().size() >= 3; }, 2000);

    EXPECT_EQ(holdLines(),
              (QStringList{QStringLiteral("Call is Active"), QStringLiteral("Call on Local Hold"),
                           QStringLiteral("Call is Active")}));
    endCalls();
    ASSERT_TRUE(peer.quit());
    EXPECT_EQ(receivedInviteDirections(peer.log()),
              (QStringList{QStringLiteral("sendrecv"), QStringLiteral("sendonly"),
                           QStringLiteral("sendrecv")}));
}

TEST_F(MediaTest, MergedCallsHearEachOther) {
    ASSERT_TRUE(startEngine());
    PjsuaPeer& peerA = startTonePeer(kPortA, kToneA);
    PjsuaPeer& peerB = startTonePeer(kPortB, kToneB);
    const int callA = call(peerA, QStringLiteral("a"));
    ASSERT_GE(callA, 0);
    QElapsedTimer sinceA;
    sinceA.start();
    const int callB = call(peerB, QStringLiteral("b"));
    ASSERT_GE(callB, 0);
    ASSERT_TRUE(processUntil([&] { return mediaIs(callA, PJSUA_CALL_MEDIA_LOCAL_HOLD); }))
        << "placing the second call holds the first";
    processFor(1000); // A, held, would hear B here if the hold leaked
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

TEST_F(MediaTest, Rfc2833DigitsReachThePeer) {
    settingsStore().DTMFMethod = 2;
    ASSERT_TRUE(startEngine());
    PjsuaPeer& peer = startPeer(kPortA);
    const int callId = call(peer, QStringLiteral("a"));
    ASSERT_GE(callId, 0);

    sendDtmf(QStringLiteral("123"), currentCallId(), true);
    static const QRegularExpression digit(
        QStringLiteral("Incoming DTMF on call \\d+: (.), using RFC2833 method"));
    const auto received = [&] {
        QString digits;
        for (auto it = digit.globalMatch(peer.console()); it.hasNext();)
            digits += it.next().captured(1);
        return digits;
    };
    processUntil([&] { return received().size() >= 3; });
    EXPECT_EQ(received(), QStringLiteral("123"));
}
