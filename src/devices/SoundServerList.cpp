// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/SoundServerList.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tallux {

// Turns a server snapshot into the list of devices the stack sees, keeping no state between calls.
// For sinks and then for sources, monitors are dropped, the default moves to the front and each
// device gets a label, with its internal name as the fallback. Labels are cut by bytes, but not
// inside a character as long as the text is valid UTF-8.
std::string truncateUtf8(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte dropped. With "aé" (61 C3 A9) and maxBytes 2 it is A9, so end
    // steps back to 1 and "a" remains.
    std::size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

namespace {

// The devices of one kind, the default first, otherwise in the server's order.
std::vector<const ServerDevice*> ofKind(const ServerSnapshot& snapshot, bool sinks) {
    std::vector<const ServerDevice*> result;
    for (const ServerDevice& device : snapshot.devices) {
        if (device.isSink == sinks && !device.isMonitor)
            result.push_back(&device);
    }
    const std::string& defaultName = sinks ? snapshot.defaultSink : snapshot.defaultSource;
    const auto isDefault = [&](const ServerDevice* d) {
        return d->name == defaultName;
    };
    // If no device bears the default's name, the order stays as it was.
    std::stable_partition(result.begin(), result.end(), isDefault);
    return result;
}

void appendKind(const ServerSnapshot& snapshot, bool sinks, std::size_t maxLabelBytes,
                std::vector<ListedDevice>& out) {
    const std::vector<const ServerDevice*> devices = ofKind(snapshot, sinks);
    const auto shown = [&](const ServerDevice* d) {
        return truncateUtf8(d->description.empty() ? d->name : d->description, maxLabelBytes);
    };
    // Counts the labels after cutting, so descriptions that differ only beyond the limit also
    // count as shared. Each kind is counted separately.
    std::map<std::string, int> uses;
    for (const ServerDevice* d : devices)
        ++uses[shown(d)];
    for (const ServerDevice* d : devices) {
        std::string label = shown(d);
        if (uses[label] > 1)
            label = truncateUtf8(d->name, maxLabelBytes);
        out.push_back({std::move(label), d->name, d->isSink, d->channels, d->rate});
    }
}

} // namespace

std::vector<ListedDevice> listedDevices(const ServerSnapshot& snapshot, std::size_t maxLabelBytes) {
    std::vector<ListedDevice> result;
    appendKind(snapshot, true, maxLabelBytes, result);
    appendKind(snapshot, false, maxLabelBytes, result);
    return result;
}

} // namespace tallux
