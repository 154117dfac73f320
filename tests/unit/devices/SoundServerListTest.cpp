// SPDX-License-Identifier: GPL-2.0-or-later
// Which names, in which order, the stack lists for the sound server's devices.
#include "devices/SoundServerList.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace tallux;

namespace {

constexpr std::size_t kRoom = 63; // the stack's name field, less its terminator

// In these three helpers the first flag marks a sink and the second a monitor; the last number is
// the rate.
ServerDevice sink(const std::string& name, const std::string& description, unsigned channels = 2) {
    return {name, description, true, false, channels, 48000};
}
ServerDevice source(const std::string& name, const std::string& description,
                    unsigned channels = 1) {
    return {name, description, false, false, channels, 48000};
}
// A monitor is not a sink either, so only its second flag tells it from a microphone.
ServerDevice monitor(const std::string& name, const std::string& description) {
    return {name, description, false, true, 2, 48000};
}

// Reduces the devices to their names, so that the cases check text and order alone; channels, rate
// and direction have a test of their own below.
std::vector<std::string> labels(const std::vector<ListedDevice>& devices) {
    std::vector<std::string> result;
    for (const ListedDevice& d : devices)
        result.push_back(d.label);
    return result;
}

// A snapshot holds the devices in server order, then the internal names of the default sink and
// the default source.
struct ListCase {
    const char* what;
    ServerSnapshot snapshot;
    std::vector<std::string> expected;
};

void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.what;
}

class ListedDevicesTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListedDevicesTest, NamesAndOrder) {
    EXPECT_EQ(labels(listedDevices(GetParam().snapshot, kRoom)), GetParam().expected)
        << GetParam().what;
}

const std::string kLaptop = "alsa_output.pci-0000_00_1f.3.analog-stereo";
// The two headsets differ only in the middle of their internal names. At 60 bytes each name fits
// kRoom, so it is listed uncut.
const std::string kHeadsetA = "alsa_output.usb-Jabra_Link_380_08C8C2F3B4B9-00.analog-stereo";
const std::string kHeadsetB = "alsa_output.usb-Jabra_Link_380_5A1D09E2C7F0-00.analog-stereo";
const std::string kMic = "alsa_input.pci-0000_00_1f.3.analog-stereo";

// Sinks go before sources, and a default moves to the front of its own kind only. Devices of one
// kind that share a description are each listed by their internal name instead. In the case of cut
// descriptions both come down to 63 times "x", so the comparison has to follow the cut: compared
// whole, they would differ and yield two equal labels. A default that names a monitor does not
// bring the monitor in.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListedDevicesTest,
    ::testing::Values(
        ListCase{"descriptions, sinks before sources, server order otherwise",
                 {{source(kMic, "Built-in Audio Analog Stereo"), sink(kLaptop, "Built-in Audio"),
                   sink(kHeadsetA, "Jabra Link 380")},
                  kLaptop,
                  kMic},
                 {"Built-in Audio", "Jabra Link 380", "Built-in Audio Analog Stereo"}},
        ListCase{"the defaults come first of their kind",
                 {{sink(kLaptop, "Built-in Audio"), sink(kHeadsetA, "Jabra Link 380"),
                   source(kMic, "Built-in Microphone"), source("usbmic", "Jabra Microphone")},
                  kHeadsetA,
                  "usbmic"},
                 {"Jabra Link 380", "Built-in Audio", "Jabra Microphone", "Built-in Microphone"}},
        ListCase{"a default the server does not list leaves the order",
                 {{sink("b", "B"), sink("a", "A")}, "gone", "gone"},
                 {"B", "A"}},
        ListCase{"two of one model: both by their internal names, others untouched",
                 {{sink(kHeadsetA, "Jabra Link 380"), sink(kLaptop, "Built-in Audio"),
                   sink(kHeadsetB, "Jabra Link 380")},
                  kLaptop,
                  ""},
                 {"Built-in Audio", kHeadsetA, kHeadsetB}},
        ListCase{"a sink and a source may share a description",
                 {{sink("hs_out", "Headset"), source("hs_in", "Headset")}, "", ""},
                 {"Headset", "Headset"}},
        ListCase{"monitors are no microphones",
                 {{sink("speakers", "Speakers"), monitor("speakers.monitor", "Monitor of Speakers"),
                   source("mic", "Microphone")},
                  "speakers",
                  "speakers.monitor"},
                 {"Speakers", "Microphone"}},
        ListCase{
            "no description: the internal name", {{sink("bare_sink", "")}, "", ""}, {"bare_sink"}},
        ListCase{"descriptions equal only after cutting count as shared",
                 {{sink("x1", std::string(70, 'x') + "1"), sink("x2", std::string(70, 'x') + "2")},
                  "",
                  ""},
                 {"x1", "x2"}},
        ListCase{"an empty server lists nothing", {{}, "", ""}, {}}));

TEST(ListedDevices, ChannelsRateAndDirectionComeFromTheDevice) {
    // Six channels differ from the helper's default of 2, so a fixed or swapped count would show.
    const ServerSnapshot snapshot{{sink("out", "Out", 6), source("in", "In", 1)}, "out", "in"};
    const std::vector<ListedDevice> devices = listedDevices(snapshot, kRoom);
    // Stops here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(devices[0].isSink);
    EXPECT_EQ(devices[0].serverName, "out");
    EXPECT_EQ(devices[0].channels, 6u);
    EXPECT_EQ(devices[0].rate, 48000u);
    EXPECT_FALSE(devices[1].isSink);
    EXPECT_EQ(devices[1].serverName, "in");
    EXPECT_EQ(devices[1].channels, 1u);
}

struct CutCase {
    std::string text;
    std::size_t room;
    std::string expected;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << '"' << c.text << "\" in " << c.room;
}

class TruncateUtf8Test : public ::testing::TestWithParam<CutCase> {};

// The room is in bytes, without a terminator. "1€" has 4 bytes: with room for 3 the cut would fall
// inside "€", so the whole character goes and "1" is left. A first character of 4 bytes in a room
// of 3 leaves nothing.
TEST_P(TruncateUtf8Test, EndsOnACharacterBoundary) {
    EXPECT_EQ(truncateUtf8(GetParam().text, GetParam().room), GetParam().expected);
}

// "é" is two bytes, "€" three, "🎧" four.
INSTANTIATE_TEST_SUITE_P(
    Cases, TruncateUtf8Test,
    ::testing::Values(CutCase{"Speakers", 63, "Speakers"}, CutCase{"Speakers", 8, "Speakers"},
                      CutCase{"Speakers", 5, "Speak"}, CutCase{"Caf\xC3\xA9", 4, "Caf"},
                      CutCase{"Caf\xC3\xA9", 5, "Caf\xC3\xA9"}, CutCase{"1\xE2\x82\xAC", 3, "1"},
                      CutCase{"\xF0\x9F\x8E\xA7x", 3, ""},
                      CutCase{"\xF0\x9F\x8E\xA7x", 4, "\xF0\x9F\x8E\xA7"}, CutCase{"", 0, ""}));

TEST(ListedDevices, LongLabelsAreCutOnCharacterBoundaries) {
    std::string description(62, 'a');
    description += "\xC3\xA9\xC3\xA9"; // 66 bytes; byte 63 is inside the first "é"
    const std::vector<ListedDevice> devices =
        listedDevices({{sink("s", description)}, "", ""}, kRoom);
    ASSERT_EQ(devices.size(), 1u);
    // One byte of the room stays unused: 62 letters fit, and the next character would bring the
    // label to 64 bytes.
    EXPECT_EQ(devices[0].label, std::string(62, 'a'));
}

} // namespace
