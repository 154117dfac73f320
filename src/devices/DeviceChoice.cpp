// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/DeviceChoice.h"

#include "app/SettingsStore.h"

#include <pjsua-lib/pjsua.h>

namespace tallux {

namespace {
constexpr unsigned kMaxDevices = 128;
} // namespace

SoundDeviceNumbers chooseDevices(const std::vector<StackDevice>& devices,
                                 const DeviceNames& names) {
    // An empty name is the default, whatever a device without a name is called.
    const auto named = [](const StackDevice& device, const QString& name) {
        return !name.isEmpty() && device.name == name;
    };
    SoundDeviceNumbers numbers;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const StackDevice& device = devices[i];
        if (device.inputs > 0 && named(device, names.input))
            numbers.capture = int(i);
        // Two separate tests, so that one device can serve both calls and ringing.
        if (device.outputs > 0) {
            if (named(device, names.output))
                numbers.playback = int(i);
            if (named(device, names.ring))
                numbers.ring = int(i);
        }
    }
    return numbers;
}

std::vector<StackDevice> stackDevices() {
    std::vector<StackDevice> devices;
    if (pjsua_get_state() != PJSUA_STATE_RUNNING)
        return devices;
    std::vector<pjmedia_aud_dev_info> infos(kMaxDevices);
    // Goes in as the room in `infos` and comes back as the number of devices written.
    unsigned count = kMaxDevices;
    if (pjsua_enum_aud_devs(infos.data(), &count) != PJ_SUCCESS)
        return devices;
    for (unsigned i = 0; i < count; ++i)
        devices.push_back(
            {QString::fromUtf8(infos[i].name), infos[i].input_count, infos[i].output_count});
    return devices;
}

void resolveDevices() {
    const SettingsStore& store = settingsStore();
    // All numbers are replaced together. A name that is gone from the list, or a stack that does
    // not run, brings back the default and not an old number.
    soundDeviceNumbers() = chooseDevices(
        stackDevices(), {store.audioInputDevice, store.audioOutputDevice, store.audioRingDevice});
}

} // namespace tallux
