#include "devices/SoundDevice.h"

#include <pjsua-lib/pjsua.h>

namespace tallux {

SoundDeviceNumbers& soundDeviceNumbers() {
    static SoundDeviceNumbers numbers;
    return numbers;
}

void openSoundDevice(int playback) {
    const int capture = soundDeviceNumbers().capture;
    if (capture == kNoSoundDevice && playback == kNoSoundDevice) {
        pjsua_set_null_snd_dev();
        return;
    }
    int currentCapture = 0;
    int currentPlayback = 0;
    if (pjsua_get_snd_dev(&currentCapture, &currentPlayback) == PJ_SUCCESS &&
        currentCapture == capture && currentPlayback == playback)
        return;
    pjsua_snd_dev_param param;
    pjsua_snd_dev_param_default(&param);
    param.capture_dev = capture;
    param.playback_dev = playback;
    if (pjsua_set_snd_dev2(&param) != PJ_SUCCESS) {
        param.mode |= PJSUA_SND_DEV_SPEAKER_ONLY;
        pjsua_set_snd_dev2(&param);
    }
}

} // namespace tallux
