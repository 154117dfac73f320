// SPDX-License-Identifier: GPL-2.0-or-later
// tallux-headset-check SYSFS-PATH: run by the udev rule for each hidraw
// device. Exits 0 when the device's report descriptor has a top-level
// collection on the Telephony usage page, 1 when it has none, 2 when the
// descriptor cannot be read or is malformed.
#include "devices/HidReportDescriptor.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::ifstream file(std::string(argv[1]) + "/device/report_descriptor", std::ios::binary);
    if (!file)
        return 2;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    const auto descriptor = tallux::HidReportDescriptor::parse(bytes);
    if (!descriptor)
        return 2;
    return descriptor->hasCollectionOnPage(tallux::kHidPageTelephony) ? 0 : 1;
}
