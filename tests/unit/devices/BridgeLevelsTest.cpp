// SPDX-License-Identifier: GPL-2.0-or-later
// The microphone's level on the bridge: the device's input volume first
// (unless only software adjusts), the bridge's own factor for the rest.
#include "devices/BridgeLevels.h"

#include <gtest/gtest.h>

using namespace tallux;

namespace {

constexpr int kNotAsked = -1;

TEST(BridgeLevels, MicrophoneLevelArithmetic) {
    const struct {
        const char* name;
        int position;
        bool amplification;
        bool softwareOnly;
        bool deviceAccepts;
        int deviceVolume; // asked of the device
        int bridgeLevel;  // percent
    } cases[] = {
        // The device takes the volume: the bridge passes it on, amplified above 50.
        {"plain, device", 70, false, false, true, 70, 100},
        {"plain, device, low", 30, false, false, true, 30, 100},
        {"amplified below 50, device", 30, true, false, true, 60, 100},
        {"amplified at 50, device", 50, true, false, true, 100, 100},
        {"amplified at 51, device", 51, true, false, true, 100, 101},
        {"amplified at 70, device", 70, true, false, true, 100, 253},   // 20^1.68 = 153.4
        {"amplified at 100, device", 100, true, false, true, 100, 814}, // 50^1.68 = 714.9
        // The device refuses: the bridge does it all.
        {"plain, refused", 70, false, false, false, 70, 70},
        {"amplified below 50, refused", 30, true, false, false, 60, 30},
        {"amplified at 70, refused", 70, true, false, false, 100, 212}, // 20^1.7 = 162.8
        // Software only: the device is never asked.
        {"plain, software", 70, false, true, true, kNotAsked, 70},
        {"amplified at 60, software", 60, true, true, true, kNotAsked, 100}, // 10^1.7 = 50.1
        {"amplified at 40, software", 40, true, true, true, kNotAsked, 40},
        {"silent, software", 0, false, true, true, kNotAsked, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = kNotAsked;
        const int level =
            microphoneBridgeLevel(c.position, {c.amplification, c.softwareOnly}, [&](int percent) {
                asked = percent;
                return c.deviceAccepts;
            });
        EXPECT_EQ(asked, c.deviceVolume);
        EXPECT_EQ(level, c.bridgeLevel);
    }
}

TEST(BridgeLevels, NothingWithoutTheStack) {
    EXPECT_FALSE(readBridgeSignal().has_value());
    applyBridgeLevels(50, 50, false, {}); // no stack: no crash, nothing to set
}

} // namespace
