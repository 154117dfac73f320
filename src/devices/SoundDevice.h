#pragma once
// The stack's sound device: which capture, call playback and ring devices
// the stack uses (the stack's device numbers) and opening the device on them.
// Window thread only.

namespace tallux {

// The stack's default devices, and the choice of no device at all (the
// conference bridge then keeps time by itself).
inline constexpr int kDefaultCaptureDevice = -1;
inline constexpr int kDefaultPlaybackDevice = -2;
inline constexpr int kNoSoundDevice = -99;

struct SoundDeviceNumbers {
    int capture = kDefaultCaptureDevice;
    int playback = kDefaultPlaybackDevice; // calls
    int ring = kDefaultPlaybackDevice;     // the ring tone
};
SoundDeviceNumbers& soundDeviceNumbers();

// Makes the stack's sound device use the capture device and `playback`;
// nothing when it already does. When the stack refuses, it is asked once
// more for playback only (a machine without a microphone).
void openSoundDevice(int playback);

} // namespace tallux
