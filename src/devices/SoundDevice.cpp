// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/SoundDevice.h"

#include <pjsua-lib/pjsua.h>

namespace tallux {

SoundDeviceNumbers& soundDeviceNumbers() {
    // Created on first use and kept for the program's life; callers change it through the
    // reference.
    static SoundDeviceNumbers numbers;
    return numbers;
}

bool setSoundDevice(int capture, int playback) {
    pjsua_snd_dev_param param;
    pjsua_snd_dev_param_default(&param);
    param.capture_dev = capture;
    param.playback_dev = playback;
    if (pjsua_set_snd_dev2(&param) == PJ_SUCCESS)
        return true;
    // Only the mode changes for the second try: the playback device stays as requested while
    // capture is left out.
    param.mode |= PJSUA_SND_DEV_SPEAKER_ONLY;
    return pjsua_set_snd_dev2(&param) == PJ_SUCCESS;
}

void openSoundDevice(int playback) {
    if (pjsua_get_state() != PJSUA_STATE_RUNNING)
        return;
    const int capture = soundDeviceNumbers().capture;
    int currentCapture = 0;
    int currentPlayback = 0;
    // Both numbers must match for the early return: calls and the ring tone may use different
    // playback devices with the same capture device.
    if (capture != kDefaultCaptureDevice &&
        pjsua_get_snd_dev(&currentCapture, &currentPlayback) == PJ_SUCCESS &&
        currentCapture == capture && currentPlayback == playback)
        return;
    setSoundDevice(capture, playback);
}

} // namespace tallux
