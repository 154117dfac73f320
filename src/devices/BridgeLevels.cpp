// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/BridgeLevels.h"

#include <pjsua-lib/pjsua.h>

#include <algorithm>
#include <cmath>

namespace tallux {

namespace {

constexpr int kMiddle = 50;
constexpr int kFull = 100;
// Above the middle, amplification grows the level faster than the slider
// moves; with the device at full volume the bridge adds the rest.
constexpr double kDeviceGrowth = 1.68;
constexpr double kSoftwareGrowth = 1.7;
constexpr unsigned kMaxMeteredPorts = 96;

// The power, cut to a whole number.
int grown(int above, double exponent) {
    return int(std::pow(double(above), exponent));
}

bool setStackInputVolume(int percent) {
    const unsigned volume = unsigned(percent);
    return pjsua_snd_set_setting(PJMEDIA_AUD_DEV_CAP_INPUT_VOLUME_SETTING, &volume, PJ_TRUE) ==
           PJ_SUCCESS;
}

} // namespace

// With amplification, position 30 sets the device to 60 and the bridge to 100. Position 75 sets
// the device to 100 and the bridge to 323, as 25 to the power 1.68 is cut to 223. If the device
// refuses or is left alone, 75 gives 237 + 50 = 287, and up to the middle the position itself is
// the level.
int microphoneBridgeLevel(int position, const MicrophoneOptions& options,
                          const std::function<bool(int percent)>& setDeviceVolume) {
    const bool amplified = options.amplification && position > kMiddle;
    if (!options.softwareOnly) {
        const int device =
            options.amplification ? (position < kMiddle ? 2 * position : kFull) : position;
        if (setDeviceVolume && setDeviceVolume(device))
            return amplified ? grown(position - kMiddle, kDeviceGrowth) + kFull : kFull;
    }
    return amplified ? grown(position - kMiddle, kSoftwareGrowth) + kMiddle : position;
}

void applyBridgeLevels(int speaker, int microphone, bool microphoneMuted,
                       const MicrophoneOptions& options) {
    if (pjsua_get_state() != PJSUA_STATE_RUNNING)
        return;
    pjsua_call_id calls[PJSUA_MAX_CALLS];
    unsigned count = PJSUA_MAX_CALLS;
    if (pjsua_enum_calls(calls, &count) == PJ_SUCCESS) {
        for (unsigned i = 0; i < count; ++i) {
            const pjsua_conf_port_id slot = pjsua_call_get_conf_port(calls[i]);
            // A call without a bridge port, such as one with no active audio yet, is passed over.
            if (slot != PJSUA_INVALID_ID)
                pjsua_conf_adjust_rx_level(slot, float(speaker) / 100.0f);
        }
    }
    // While muted, microphoneBridgeLevel is not called, so the device's own volume stays as it
    // was.
    const int level =
        microphoneMuted ? 0 : microphoneBridgeLevel(microphone, options, setStackInputVolume);
    pjsua_conf_adjust_rx_level(0, float(level) / 100.0f);
}

std::optional<BridgeSignal> readBridgeSignal() {
    if (pjsua_get_state() != PJSUA_STATE_RUNNING || pjsua_call_get_count() == 0 ||
        pjsua_conf_get_active_ports() <= 1)
        return std::nullopt;
    pjsua_conf_port_id ports[kMaxMeteredPorts];
    // Holds the array's size going in and the number of ports filled in coming out.
    unsigned count = kMaxMeteredPorts;
    if (pjsua_enum_conf_ports(ports, &count) != PJ_SUCCESS)
        return std::nullopt;
    BridgeSignal signal;
    for (unsigned i = 0; i < count; ++i) {
        pjsua_conf_port_info info;
        unsigned transmitted = 0;
        unsigned received = 0;
        // A muted slot hears nothing, whatever its last frame carried.
        if (pjsua_conf_get_port_info(ports[i], &info) != PJ_SUCCESS || info.rx_level_adj <= 0 ||
            pjsua_conf_get_signal_level(ports[i], &transmitted, &received) != PJ_SUCCESS)
            continue;
        if (ports[i] == 0)
            signal.microphone = int(received);
        else
            signal.speaker = std::max(signal.speaker, int(received));
    }
    return signal;
}

} // namespace tallux
