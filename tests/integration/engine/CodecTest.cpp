// SPDX-License-Identifier: GPL-2.0-or-later
// The codec list in calls with a pjsua peer: what the offer carries and in
// which order, the codec the call runs with, and sound both ways at the
// clock rate the list gives the stack (a tone from the program's microphone
// at the peer, the peer's tone on the program's speakers).
#include "DesktopSound.h"

#include "../../unit/QtPrinters.h"

#include <ostream>

using namespace tallux;
using namespace tallux::testing;

namespace {

constexpr int kPeerPort = 15250;
constexpr double kMicTone = 700;
constexpr double kPeerTone = 1400;

// The codec names of the peer's first received offer, in order, without the
// digits' telephone-event (offered at each clock rate).
QStringList offeredCodecs(const QString& peerLog) {
    static const QRegularExpression invite(
        QStringLiteral("RX \\d+ bytes Request msg INVITE/.*?--end msg--"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression rtpmap(QStringLiteral("^a=rtpmap:\\d+ ([^/\\s]+)"),
                                           QRegularExpression::MultilineOption);
    QStringList names;
    const auto offer = invite.match(peerLog);
    for (auto it = rtpmap.globalMatch(offer.captured()); it.hasNext();)
        if (const QString name = it.next().captured(1); name != u"telephone-event")
            names << name;
    return names;
}

QString codecOfCall(int callId) {
    pjsua_stream_info info;
    if (pjsua_call_get_stream_info(callId, 0, &info) != PJ_SUCCESS ||
        info.type != PJMEDIA_TYPE_AUDIO)
        return {};
    const pj_str_t& name = info.info.aud.fmt.encoding_name;
    return QString::fromUtf8(name.ptr, int(name.slen));
}

struct CodecCase {
    const char* what;
    const char* list;
    QStringList offered; // in order
};

void PrintTo(const CodecCase& c, std::ostream* out) {
    *out << c.what;
}

class CodecTest : public DesktopSoundTest, public ::testing::WithParamInterface<CodecCase> {
protected:
    void SetUp() override {
        DesktopSoundTest::SetUp();
        // The program's microphone hears a steady tone.
        ASSERT_GE(
            sound->loadModule(QStringLiteral("module-sine-source"),
                              {QStringLiteral("source_name=tone"), QStringLiteral("rate=48000"),
                               QStringLiteral("frequency=%1").arg(kMicTone)}),
            0);
        ASSERT_TRUE(sound->pactl({QStringLiteral("set-default-source"), QStringLiteral("tone")}));
    }
};

} // namespace

TEST_P(CodecTest, OfferFollowsTheListAndTheCallCarriesSoundBothWays) {
    const CodecCase& c = GetParam();
    settingsStore().audioCodecs = QString::fromUtf8(c.list);
    ASSERT_TRUE(startEngine());
    const QString heardByPeer = folder.filePath(QStringLiteral("heard.wav"));
    PjsuaPeer& peer =
        startTonePeer(kPeerPort, kPeerTone,
                      {QStringLiteral("--rec-file=") + heardByPeer, QStringLiteral("--auto-rec")});
    const int callId = callPeer(peer, QStringLiteral("200"));
    ASSERT_GE(callId, 0);
    const QString codec = codecOfCall(callId);
    const std::vector<int16_t> heard = listen(QStringLiteral("speakers"), 4000);
    endCalls();
    ASSERT_TRUE(peer.quit());

    EXPECT_EQ(offeredCodecs(peer.log()), c.offered);
    EXPECT_EQ(codec, c.offered.first()) << "the peer answers with the first it knows";
    const Recording atPeer = readWav(heardByPeer);
    ASSERT_GT(atPeer.rate, 0);
    EXPECT_GE(blocksWithTone(toneShares(atPeer, kMicTone)), 15) << "the microphone at the peer";
    EXPECT_GE(blocksWithTone(toneShares(monitorRecording(heard), kPeerTone)), 15)
        << "the peer on the speakers";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CodecTest,
    ::testing::Values(
        CodecCase{
            "default", "PCMA/8000/1 PCMU/8000/1", {QStringLiteral("PCMA"), QStringLiteral("PCMU")}},
        CodecCase{"opus",
                  "opus/48000/2 G722/16000/1 PCMA/8000/1 PCMU/8000/1",
                  {QStringLiteral("opus"), QStringLiteral("G722"), QStringLiteral("PCMA"),
                   QStringLiteral("PCMU")}},
        CodecCase{
            "g722", "G722/16000/1 PCMA/8000/1", {QStringLiteral("G722"), QStringLiteral("PCMA")}},
        CodecCase{
            "unknown", "AMR/8000/1 nothing", {QStringLiteral("PCMA"), QStringLiteral("PCMU")}}),
    [](const ::testing::TestParamInfo<CodecCase>& param) { return std::string(param.param.what); });
