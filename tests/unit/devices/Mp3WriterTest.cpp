// SPDX-License-Identifier: GPL-2.0-or-later
// MP3 recordings: what our writer puts in the file is what a standard
// decoder reads back, and an encoder that fails leaves no file.
#include "devices/Mp3Writer.h"
#include "../FileConditions.h"
#include "support/AudioFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pjlib.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

using namespace tallux;
using namespace tallux::testing;

namespace {

// The tone that feed() generates and that the decoded sound is searched for, so both sides must
// use this one value.
constexpr double kToneHz = 1000;

struct FormatCase {
    const char* what;
    unsigned rate;
    unsigned channels;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.what;
}

class Mp3WriterTest : public ::testing::TestWithParam<FormatCase> {
protected:
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("call.mp3")); }
    // Runs once before the first format; PJLIB has to be initialised before its other functions
    // are used.
    static void SetUpTestSuite() { pj_init(); }
};

// What the bridge hands a recorder: `audio` seconds of the tone in 20 ms
// frames, then `quiet` seconds of the empty frames it sends while nobody speaks.
void feed(pjmedia_port* port, const FormatCase& format, double audio, double quiet) {
    // A fiftieth of a second is 20 ms: 160 samples at 8000 Hz, or 320 for each channel at 16000
    // Hz, which makes 640 in stereo.
    const unsigned perChannel = format.rate / 50;
    std::vector<std::int16_t> samples(perChannel * format.channels);
    // Counts on across the frames, so the sine has no jump where one frame ends and the next
    // begins.
    unsigned position = 0;
    for (int frame = 0; frame < int(audio * 50); ++frame) {
        // Samples are interleaved, and each channel gets the same value. The peak of 9000 is well
        // inside the 16-bit range.
        for (unsigned i = 0; i < perChannel; ++i, ++position)
            for (unsigned c = 0; c < format.channels; ++c)
                samples[i * format.channels + c] = std::int16_t(
                    9000 * std::sin(2 * std::numbers::pi * kToneHz * position / format.rate));
        pjmedia_frame audioFrame{};
        audioFrame.type = PJMEDIA_FRAME_TYPE_AUDIO;
        audioFrame.buf = samples.data();
        // The size is in bytes, not samples: a narrow band frame is 160 samples and 320 bytes.
        audioFrame.size = samples.size() * sizeof(std::int16_t);
        // A failed ASSERT leaves feed() but not the test that called it.
        ASSERT_EQ(pjmedia_port_put_frame(port, &audioFrame), PJ_SUCCESS);
    }
    for (int frame = 0; frame < int(quiet * 50); ++frame) {
        // Such a frame has no buffer and no size, yet it stands for 20 ms that must show up in the
        // recording as silence.
        pjmedia_frame none{};
        none.type = PJMEDIA_FRAME_TYPE_NONE;
        ASSERT_EQ(pjmedia_port_put_frame(port, &none), PJ_SUCCESS);
    }
}

TEST_P(Mp3WriterTest, DecoderReadsTheSoundForItsWholeTime) {
    const FormatCase& format = GetParam();
    pjmedia_port* port = nullptr;
    // The fourth argument counts the samples of all channels in a frame, matching the buffer that
    // feed() fills.
    ASSERT_EQ(createMp3Writer(path(), format.rate, format.channels,
                              format.rate / 50 * format.channels, makeLameEncoder(), &port),
              PJ_SUCCESS);
    feed(port, format, 3.0, 1.0);
    // The port goes before the file is read, so the decoder sees the recording as it is once the
    // writer has finished with it.
    pjmedia_port_destroy(port);

    // Octal 0600: the owner may read and write, and nobody else has access.
    EXPECT_EQ(tallux::test::fileMode(path()), 0600);
    const std::optional<Recording> decoded = decodeMp3(path());
    ASSERT_TRUE(decoded) << "mpg123 could not read " << path().toStdString();
    EXPECT_EQ(decoded->channels, int(format.channels));
    // Three seconds of tone and one of empty frames. Dropping the empty ones would give about 3.0
    // and fail. The margin leaves room for the padding that MP3 encoding adds.
    EXPECT_NEAR(decoded->seconds(), 4.0, 0.5) << format.what;
    const std::vector<double> shares = toneShares(firstChannel(*decoded), kToneHz);
    // Thirty blocks cover the three seconds, so a block is a tenth of a second, and up to five may
    // miss the tone. The silence is checked from block 32, which leaves a short gap around the
    // change.
    EXPECT_GE(blocksWithTone(shares, 0, 30), 25) << "the tone in the first three seconds";
    EXPECT_EQ(blocksWithTone(shares, 32), 0) << "silence after it";
}

INSTANTIATE_TEST_SUITE_P(Formats, Mp3WriterTest,
                         ::testing::Values(FormatCase{"narrow band", 8000, 1},
                                           FormatCase{"wide band stereo", 16000, 2},
                                           FormatCase{"full band", 48000, 1}));

class RefusingEncoder final : public Mp3Encoder {
public:
    // This refusal is what the test is about; the other two methods fail as well, so no path
    // through this encoder can succeed.
    bool start(unsigned, unsigned) override { return false; }
    bool encode(const std::int16_t*, unsigned, std::vector<unsigned char>&) override {
        return false;
    }
    bool finish(std::vector<unsigned char>&) override { return false; }
};

// A failed start must undo everything: an error is returned, the port stays null and no empty file
// remains.
TEST(Mp3Writer, EncoderThatCannotStartLeavesNoFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("call.mp3"));
    pjmedia_port* port = nullptr;
    EXPECT_NE(createMp3Writer(path, 8000, 1, 160, std::make_unique<RefusingEncoder>(), &port),
              PJ_SUCCESS);
    EXPECT_EQ(port, nullptr);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Mp3Writer, FolderThatCannotBeWrittenLeavesNoPort) {
    QTemporaryDir folder;
    // The folder "missing" is never created. The encoder is a working one here, so the failure
    // comes from the file.
    const QString path = folder.filePath(QStringLiteral("missing/call.mp3"));
    pjmedia_port* port = nullptr;
    EXPECT_NE(createMp3Writer(path, 8000, 1, 160, makeLameEncoder(), &port), PJ_SUCCESS);
    EXPECT_EQ(port, nullptr);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
