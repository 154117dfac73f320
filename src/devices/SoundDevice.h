// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The stack's sound device: which capture, call playback and ring devices
// the stack uses (the stack's device numbers) and opening the device on them.
// Window thread only.

namespace tallux {

// The stack's default devices.
inline constexpr int kDefaultCaptureDevice = -1;
inline constexpr int kDefaultPlaybackDevice = -2;

struct SoundDeviceNumbers {
    int capture = kDefaultCaptureDevice;
    int playback = kDefaultPlaybackDevice; // calls
    int ring = kDefaultPlaybackDevice;     // the ring tone
};
SoundDeviceNumbers& soundDeviceNumbers();

// Makes the stack's sound device use the capture device and `playback`;
// nothing while the stack does not run, or when a chosen capture device and
// `playback` are what the stack already uses (with the default capture
// device the stack is always asked; it keeps an open device as it is). When
// the stack refuses, it is asked once more for playback only (a machine
// without a microphone). A device that cannot be opened at all shows when a
// call or sound needs it.
void openSoundDevice(int playback);
// Opens the stack's sound device on exactly these devices, with the same
// retry for playback only; false when even that failed.
bool setSoundDevice(int capture, int playback);

} // namespace tallux
