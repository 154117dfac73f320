// SPDX-License-Identifier: GPL-2.0-or-later
// Device names to the stack's numbers: directions, the last of equal names,
// and the defaults for names that are empty or not listed.
#include "devices/DeviceChoice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace tallux;

namespace {

// The second number gives the device a capture side and the third a playback side. With 1 and 0
// this one can be picked as a microphone but not for playback or ringing.
StackDevice input(const char* name) {
    return {QString::fromUtf8(name), 1, 0};
}
// With 0 and 2 the name counts for playback and ring, and is passed over when a microphone is
// looked up.
StackDevice output(const char* name) {
    return {QString::fromUtf8(name), 0, 2};
}
// Both sides are non-zero, so one name can fill all three roles: "Headset" gives 2, 2, 2.
StackDevice duplex(const char* name) {
    return {QString::fromUtf8(name), 1, 2};
}

// Speakers 0, Ringer 1, Headset 2 (both ways), Microphone 3, Twin 4 and 5
// (outputs), Echo 6 and 7 (inputs), an unnamed output 8.
const std::vector<StackDevice> kDevices = {output("Speakers"),  output("Ringer"), duplex("Headset"),
                                           input("Microphone"), output("Twin"),   output("Twin"),
                                           input("Echo"),       input("Echo"),    output("")};

struct ChoiceCase {
    const char* what;
    DeviceNames names;
    // The expected numbers are positions in kDevices. Where no device fits, -1 is the default for
    // capture and -2 the default for playback and ring.
    int capture;
    int playback;
    int ring;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description instead of
// the raw bytes of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.what;
}

class ChooseDevicesTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseDevicesTest, NamesGiveNumbers) {
    const ChoiceCase& c = GetParam();
    const SoundDeviceNumbers numbers = chooseDevices(kDevices, c.names);
    EXPECT_EQ(numbers.capture, c.capture) << c.what;
    EXPECT_EQ(numbers.playback, c.playback) << c.what;
    EXPECT_EQ(numbers.ring, c.ring) << c.what;
}

// An empty name asks for the default. The list holds an output whose name is empty too, at 8, so a
// plain comparison of names would give 8 where -2 is expected.
const QString kNone;
const QString kSpeakers = QStringLiteral("Speakers");
const QString kRinger = QStringLiteral("Ringer");
const QString kHeadset = QStringLiteral("Headset");
const QString kMicrophone = QStringLiteral("Microphone");

// Each role is looked up by itself: in the Twin case capture stays at -1 while playback and ring
// move to 5, the later of 4 and 5. The last case differs from listed names by letter case or by
// one trailing space, and each of its names falls back.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseDevicesTest,
    ::testing::Values(
        ChoiceCase{
            "no names: the defaults, not the unnamed device", {kNone, kNone, kNone}, -1, -2, -2},
        ChoiceCase{"each name on its device", {kMicrophone, kSpeakers, kRinger}, 3, 0, 1},
        ChoiceCase{"one device both ways", {kHeadset, kHeadset, kHeadset}, 2, 2, 2},
        ChoiceCase{"names not listed fall back to the defaults",
                   {QStringLiteral("USB Mic"), QStringLiteral("Dock"), QStringLiteral("Bell")},
                   -1,
                   -2,
                   -2},
        ChoiceCase{"an output's name is no microphone, an input's no speaker",
                   {kSpeakers, kMicrophone, kMicrophone},
                   -1,
                   -2,
                   -2},
        ChoiceCase{"of two outputs of one name the last wins",
                   {kNone, QStringLiteral("Twin"), QStringLiteral("Twin")},
                   -1,
                   5,
                   5},
        ChoiceCase{"of two inputs of one name the last wins",
                   {QStringLiteral("Echo"), kNone, kNone},
                   7,
                   -2,
                   -2},
        ChoiceCase{
            "names match exactly, case included",
            {QStringLiteral("microphone"), QStringLiteral("Speakers "), QStringLiteral("RINGER")},
            -1,
            -2,
            -2}));

// The names are the ones that give 3, 0 and 1 with the full list, so the defaults here come from
// the empty list alone.
TEST(ChooseDevices, NoDevicesGiveTheDefaults) {
    const SoundDeviceNumbers numbers = chooseDevices({}, {kMicrophone, kSpeakers, kRinger});
    EXPECT_EQ(numbers.capture, -1);
    EXPECT_EQ(numbers.playback, -2);
    EXPECT_EQ(numbers.ring, -2);
}

} // namespace
