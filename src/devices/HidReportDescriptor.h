// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A HID device's report description, read from its raw report descriptor:
// per top-level collection the lengths of its reports, its link collections,
// its button capabilities (one-bit controls and array selectors) and value
// capabilities; and reading and setting button usages in report buffers.
// Report buffers here always begin with the report id, 0 on a device without
// numbered reports. Plain C++ without Qt, so that the udev helper can use it.
// Any thread; nothing shared.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tallux {

enum class HidReportType { Input = 0, Output = 1, Feature = 2 };

// Usage pages and usages the program knows.
inline constexpr std::uint16_t kHidPageTelephony = 0x0B;
inline constexpr std::uint16_t kHidPageLed = 0x08;

// One usage or usage range of one main item whose controls are buttons.
struct HidButtonCaps {
    std::uint16_t usagePage = 0;
    std::uint8_t reportId = 0;
    bool isRange = false;
    bool isAbsolute = true;
    std::uint16_t usageMin = 0;
    std::uint16_t usageMax = 0;
    std::uint16_t linkCollection = 0; // 0 = the top-level collection
    std::uint16_t linkUsagePage = 0;
    std::uint16_t linkUsage = 0;
    std::uint16_t dataIndexMin = 0;
    std::uint16_t dataIndexMax = 0;
    std::uint16_t bitField = 0; // the main item's flags
};

// Where the data of one main item sits in its report.
struct HidControl {
    HidReportType type = HidReportType::Input;
    std::uint8_t reportId = 0;
    std::uint32_t bitOffset = 0; // after the report id byte
    std::uint32_t bitSize = 0;
    std::uint32_t count = 0;
    bool array = false; // each field selects a usage, else each field is one usage
    bool absolute = true;
    std::int32_t logicalMin = 0;
    std::int32_t logicalMax = 0;
    // Usages (page << 16 | id) as listed, ranges as first and last.
    struct UsageRange {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };
    std::vector<UsageRange> usages;

    bool isButton() const { return array || bitSize == 1; }
    // The usage of field or array index `index`; a variable item's fields
    // beyond the list repeat its last usage. Empty when there is none.
    std::optional<std::uint32_t> usageAt(std::uint32_t index) const;
};

struct HidCollectionCaps {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    // Longest report of each type in bytes, report id included; 0 = none.
    int reportLength[3] = {0, 0, 0};
    int linkCollections = 0; // this collection and all nested ones
    std::vector<HidButtonCaps> buttonCaps[3];
    int valueCaps[3] = {0, 0, 0};
    int dataIndices[3] = {0, 0, 0};
    std::vector<HidControl> controls;

    int length(HidReportType type) const { return reportLength[int(type)]; }
    const std::vector<HidButtonCaps>& buttons(HidReportType type) const {
        return buttonCaps[int(type)];
    }
};

class HidReportDescriptor {
public:
    // Empty when the descriptor is malformed (a main item outside limits,
    // unbalanced collections, a report size beyond 32 bits).
    static std::optional<HidReportDescriptor> parse(std::span<const std::uint8_t> bytes);

    const std::vector<HidCollectionCaps>& collections() const { return m_collections; }
    // Whether reports carry a report id of their own.
    bool numberedReports() const { return m_numbered; }
    // The top-level collection with this usage, else the first; nullptr when none.
    const HidCollectionCaps* collection(std::uint16_t usagePage, std::uint16_t usage) const;
    // Whether a top-level collection lies on this usage page.
    bool hasCollectionOnPage(std::uint16_t usagePage) const;

private:
    std::vector<HidCollectionCaps> m_collections;
    bool m_numbered = false;
};

// Status of reading or setting usages; the numbers are those a log shows.
enum class HidUsageStatus : std::uint16_t {
    Success = 0,
    InvalidReportLength = 0x0003,
    UsageNotFound = 0x0004,
    BufferTooSmall = 0x0007,
    IncompatibleReportId = 0x000A,
};

// The buttons of `usagePage` that are on in `report` (at most `maxUsages`;
// more is BufferTooSmall with the first ones kept).
HidUsageStatus hidGetUsages(const HidCollectionCaps& caps, HidReportType type,
                            std::uint16_t usagePage, std::span<const std::uint8_t> report,
                            std::vector<std::uint16_t>& usages, std::size_t maxUsages);
// Turns the buttons `usages` of `usagePage` on in `report`, whose first byte
// names the report. A usage the report does not hold is UsageNotFound; the
// others are still set.
HidUsageStatus hidSetUsages(const HidCollectionCaps& caps, HidReportType type,
                            std::uint16_t usagePage, std::span<const std::uint16_t> usages,
                            std::span<std::uint8_t> report);

} // namespace tallux
