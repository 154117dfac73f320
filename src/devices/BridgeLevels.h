// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The dial pad's levels on the conference bridge: the speaker level on every
// call's slot (what the user hears of each call), the microphone on the sound
// device's slot, through the device's own input volume where it takes one;
// and the bridge's live signal levels for the level meters. Window thread only.
#include <functional>
#include <optional>

namespace tallux {

struct MicrophoneOptions {
    bool amplification = false; // `micAmplification`: louder above the middle
    bool softwareOnly = false;  // `swLevelAdjustment`: never touch the device's volume
};

// The bridge's level (percent, above 100 amplifies) for the microphone slider
// at `position` (0-100). Unless `softwareOnly`, `setDeviceVolume` is first
// asked to set the device's input volume (percent); it returns whether the
// device took it.
int microphoneBridgeLevel(int position, const MicrophoneOptions& options,
                          const std::function<bool(int percent)>& setDeviceVolume);

// Speaker level (0-100, 0 while muted) on every call's slot; the microphone at
// slider position `microphone` on slot 0, or silence while muted. The device
// volume is kept by the stack, which sets it again whenever it reopens the
// device. Nothing while the stack does not run.
void applyBridgeLevels(int speaker, int microphone, bool microphoneMuted,
                       const MicrophoneOptions& options);

// What the meters show, 0-255 each: the microphone (slot 0) and the loudest
// call or player heard.
struct BridgeSignal {
    int microphone = 0;
    int speaker = 0;
};
// Nothing while the stack does not run, no call exists or the bridge holds
// only the sound device.
std::optional<BridgeSignal> readBridgeSignal();

} // namespace tallux
