// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/HidReportDescriptor.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tallux {

namespace {

// Item types and tags of the short items (HID 1.11, 6.2.2).
enum ItemType : std::uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };
// Tags are the upper four bits of an item's prefix byte. Prefix 0xA1 splits into tag 0xA, type 0
// and size 1: a Collection with one data byte.
enum MainTag : std::uint8_t {
    kInput = 0x8,
    kOutput = 0x9,
    kCollection = 0xA,
    kFeature = 0xB,
    kEndCollection = 0xC
};
enum GlobalTag : std::uint8_t {
    kUsagePage = 0x0,
    kLogicalMin = 0x1,
    kLogicalMax = 0x2,
    kReportSize = 0x7,
    kReportId = 0x8,
    kReportCount = 0x9,
    kPush = 0xA,
    kPop = 0xB
};
// Other local tags, such as those for strings and designators, are skipped by run().
enum LocalTag : std::uint8_t { kUsage = 0x0, kUsageMin = 0x1, kUsageMax = 0x2 };
constexpr std::uint8_t kLongItem = 0xFE;

// Main item flags.
constexpr std::uint32_t kConstant = 0x01;
// When this bit is clear the item is an array, whose fields hold indices of usages instead of one
// state per usage.
constexpr std::uint32_t kVariable = 0x02;
constexpr std::uint32_t kRelative = 0x04;

// readBits and writeBits carry a field in 32 bits, so a wider one cannot be handled.
constexpr std::uint32_t kMaxReportSize = 32;
// Limits the report count as well as the bits of one report. With both limits, size times count is
// at most 32 * 32768 = 1048576, which cannot overflow 32 bits.
constexpr std::uint32_t kMaxReportBits = 8 * 4096;
constexpr std::size_t kMaxNesting = 32;

// Global items stay in force for all later main items until they are changed; Push and Pop save
// and restore the whole set.
struct Globals {
    std::uint32_t usagePage = 0;
    std::int32_t logicalMin = 0;
    std::int32_t logicalMax = 0;
    // The same bytes as logicalMax read without a sign. dataItem chooses between the two once the
    // minimum is known.
    std::uint32_t logicalMaxRaw = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

// A usage as written: a short one takes its page from the main item.
struct LocalUsage {
    std::uint32_t value = 0;
    bool extended = false;
    // The result has the page in its upper half: value 0x20 on page 0x0B becomes 0x000B0020. An
    // extended usage already has that form and ignores the page.
    std::uint32_t resolve(std::uint32_t page) const {
        return extended ? value : (page << 16) | (value & 0xFFFF);
    }
};

struct Locals {
    struct Entry {
        LocalUsage first;
        LocalUsage last;
    };
    // Kept in the order written, since usageAt() numbers usages by position. A single usage is a
    // range whose ends are equal.
    std::vector<Entry> entries;
    std::optional<LocalUsage> pendingMin;
    std::optional<LocalUsage> pendingMax;

    // Minimum and maximum may come in either order; the range is added when the second of them
    // arrives.
    void addRangeEnd() {
        if (pendingMin && pendingMax) {
            entries.push_back({*pendingMin, *pendingMax});
            pendingMin.reset();
            pendingMax.reset();
        }
    }
};

// Item data is little-endian: bytes 34 12 give 0x1234. An item without data gives 0.
std::uint32_t unsignedData(std::span<const std::uint8_t> data) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < data.size(); ++i)
        value |= std::uint32_t(data[i]) << (8 * i);
    return value;
}

// The sign depends on the width written: the single byte FF is -1, while the two bytes FF 00 are
// 255.
std::int32_t signedData(std::span<const std::uint8_t> data) {
    const std::uint32_t value = unsignedData(data);
    switch (data.size()) {
    case 1:
        return std::int8_t(value);
    case 2:
        return std::int16_t(value);
    case 4:
        return std::int32_t(value);
    default:
        return 0;
    }
}

// Good for one run, as its state adds up while parsing. The public results count only when run()
// returned true.
class Parser {
public:
    bool run(std::span<const std::uint8_t> bytes);
    std::vector<HidCollectionCaps> collections;
    bool numbered = false;

private:
    bool mainItem(std::uint8_t tag, std::uint32_t data);
    bool dataItem(HidReportType type, std::uint32_t flags);
    void addCaps(HidCollectionCaps& caps, const HidControl& control, std::uint32_t flags);

    Globals m_globals;
    std::vector<Globals> m_pushed;
    Locals m_locals;
    // The link collection numbers of the open collections, innermost last.
    std::vector<std::uint16_t> m_open;
    // Grows and shrinks in step with m_open, so back() of both describes the same open collection.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> m_linkUsages; // of the current collection
    // Bits used so far, for each pair of report type and report id. It is not reset between
    // collections, so a report shared by two of them goes on where the first left off.
    std::map<std::pair<int, std::uint8_t>, std::uint32_t> m_reportBits;
};

bool Parser::run(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t prefix = bytes[i];
        // Tested before the prefix is split, since 0xFE would otherwise pass for a short item with
        // two data bytes.
        if (prefix == kLongItem) {
            if (i + 2 >= bytes.size())
                return false;
            // A long item is the prefix, a size byte, a tag byte and the data. It is skipped
            // whole: size 5 moves on by 8 bytes.
            i += 3 + bytes[i + 1];
            continue;
        }
        // The size code 3 stands for four data bytes; there is no three-byte item.
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + 1 + size > bytes.size())
            return false;
        const std::span<const std::uint8_t> data = bytes.subspan(i + 1, size);
        const std::uint8_t type = (prefix >> 2) & 3;
        const std::uint8_t tag = prefix >> 4;
        i += 1 + size;
        if (type == kMain) {
            if (!mainItem(tag, unsignedData(data)))
                return false;
        } else if (type == kGlobal) {
            switch (tag) {
            case kUsagePage:
                // Cut to 16 bits because resolve() shifts the page into the upper half of a usage.
                m_globals.usagePage = unsignedData(data) & 0xFFFF;
                break;
            case kLogicalMin:
                m_globals.logicalMin = signedData(data);
                break;
            case kLogicalMax:
                m_globals.logicalMax = signedData(data);
                m_globals.logicalMaxRaw = unsignedData(data);
                break;
            case kReportSize:
                m_globals.reportSize = unsignedData(data);
                if (m_globals.reportSize > kMaxReportSize)
                    return false;
                break;
            case kReportId:
                m_globals.reportId = std::uint8_t(unsignedData(data));
                // HID reserves report id 0, and here it marks a report without a number, so a
                // descriptor that declares it is refused.
                if (m_globals.reportId == 0)
                    return false;
                numbered = true;
                break;
            case kReportCount:
                m_globals.reportCount = unsignedData(data);
                if (m_globals.reportCount > kMaxReportBits)
                    return false;
                break;
            case kPush:
                m_pushed.push_back(m_globals);
                break;
            case kPop:
                // A Pop without its Push makes the whole descriptor unreadable.
                if (m_pushed.empty())
                    return false;
                m_globals = m_pushed.back();
                m_pushed.pop_back();
                break;
            default:
                break;
            }
        } else if (type == kLocal) {
            // Four data bytes mean that the usage brings its own page in the upper half.
            const LocalUsage usage{unsignedData(data), size == 4};
            switch (tag) {
            case kUsage:
                m_locals.entries.push_back({usage, usage});
                break;
            case kUsageMin:
                m_locals.pendingMin = usage;
                m_locals.addRangeEnd();
                break;
            case kUsageMax:
                m_locals.pendingMax = usage;
                m_locals.addRangeEnd();
                break;
            default:
                break;
            }
        }
    }
    // A collection left open fails the parse. Empty input passes, but leaves no collections.
    return m_open.empty();
}

bool Parser::mainItem(std::uint8_t tag, std::uint32_t data) {
    bool ok = true;
    switch (tag) {
    case kCollection: {
        if (m_open.size() >= kMaxNesting)
            return false;
        // A collection is named by the first usage written before it, or by 0 when there is none.
        const std::uint32_t usage =
            m_locals.entries.empty() ? 0
                                     : m_locals.entries.front().first.resolve(m_globals.usagePage);
        if (m_open.empty()) {
            HidCollectionCaps caps;
            caps.usagePage = std::uint16_t(usage >> 16);
            caps.usage = std::uint16_t(usage);
            // Number 0 is the top-level collection itself, so the count starts at 1 and the first
            // nested collection gets number 1. Numbers are not used again after a collection
            // closes.
            caps.linkCollections = 1;
            collections.push_back(std::move(caps));
            m_open.push_back(0);
            m_linkUsages.assign(1, {std::uint16_t(usage >> 16), std::uint16_t(usage)});
        } else {
            HidCollectionCaps& caps = collections.back();
            m_open.push_back(std::uint16_t(caps.linkCollections++));
            m_linkUsages.push_back({std::uint16_t(usage >> 16), std::uint16_t(usage)});
        }
        break;
    }
    case kEndCollection:
        if (m_open.empty())
            return false;
        // Once the last one is popped, the next Collection item starts a new top-level entry in
        // collections.
        m_open.pop_back();
        m_linkUsages.pop_back();
        break;
    case kInput:
        ok = dataItem(HidReportType::Input, data);
        break;
    case kOutput:
        ok = dataItem(HidReportType::Output, data);
        break;
    case kFeature:
        ok = dataItem(HidReportType::Feature, data);
        break;
    default:
        break;
    }
    // Local items describe the next main item only.
    m_locals = {};
    return ok;
}

bool Parser::dataItem(HidReportType type, std::uint32_t flags) {
    const std::uint32_t bits = m_globals.reportSize * m_globals.reportCount;
    // A pair not seen before starts at 0. This is a reference, so the addition below updates the
    // stored total.
    std::uint32_t& offset = m_reportBits[{int(type), m_globals.reportId}];
    if (offset + bits > kMaxReportBits)
        return false;
    HidControl control;
    control.type = type;
    control.reportId = m_globals.reportId;
    control.bitOffset = offset;
    control.bitSize = m_globals.reportSize;
    control.count = m_globals.reportCount;
    // Both properties are marked by a clear bit: flags 0x02 mean variable and absolute, flags 0x00
    // an array.
    control.array = !(flags & kVariable);
    control.absolute = !(flags & kRelative);
    control.logicalMin = m_globals.logicalMin;
    // A maximum written without a sign bit in mind ("25 FF" for 255).
    control.logicalMax =
        m_globals.logicalMin >= 0 ? std::int32_t(m_globals.logicalMaxRaw) : m_globals.logicalMax;
    for (const Locals::Entry& entry : m_locals.entries)
        control.usages.push_back(
            {entry.first.resolve(m_globals.usagePage), entry.last.resolve(m_globals.usagePage)});
    // Done before any early return below, so that padding also moves the fields after it: one
    // button bit and seven constant bits put the next field at bit 8.
    offset += bits;

    // Items outside every collection belong to no device function.
    if (m_open.empty())
        return true;
    HidCollectionCaps& caps = collections.back();
    // Rounds up to whole bytes and adds one for the report id, which is counted even when reports
    // are not numbered: 12 bits give 2 + 1 = 3.
    const int end = int((offset + 7) / 8) + 1;
    // Reports with different ids share one length for their type, the longest.
    caps.reportLength[int(type)] = std::max(caps.reportLength[int(type)], end);
    // Padding has counted towards the length by now but holds nothing to read or set, so no
    // control is kept. This also keeps zero-width fields away from the bit functions.
    if (flags & kConstant || control.count == 0 || control.bitSize == 0)
        return true;
    addCaps(caps, control, flags);
    caps.controls.push_back(std::move(control));
    return true;
}

void Parser::addCaps(HidCollectionCaps& caps, const HidControl& control, std::uint32_t flags) {
    const int t = int(control.type);
    // Values are only counted, but they use up data indices too, so buttons declared after them
    // are numbered behind them.
    if (!control.isButton()) {
        caps.valueCaps[t] += int(std::max<std::size_t>(control.usages.size(), 1));
        for (const HidControl::UsageRange& range : control.usages)
            caps.dataIndices[t] +=
                int(range.last >= range.first ? range.last - range.first + 1 : 1);
        return;
    }
    for (const HidControl::UsageRange& range : control.usages) {
        // A range written backwards counts as one usage, as it does in usageAt().
        const std::uint32_t span = range.last >= range.first ? range.last - range.first + 1 : 1;
        HidButtonCaps button;
        button.usagePage = std::uint16_t(range.first >> 16);
        button.reportId = control.reportId;
        button.isRange = range.first != range.last;
        button.isAbsolute = control.absolute;
        button.usageMin = std::uint16_t(range.first);
        button.usageMax = std::uint16_t(range.last);
        button.linkCollection = m_open.back();
        button.linkUsagePage = m_linkUsages.back().first;
        button.linkUsage = m_linkUsages.back().second;
        // Indices run on across all items of one report type: after five earlier ones, the range
        // 0x20 to 0x24 gets 5 to 9.
        button.dataIndexMin = std::uint16_t(caps.dataIndices[t]);
        button.dataIndexMax = std::uint16_t(caps.dataIndices[t] + int(span) - 1);
        button.bitField = std::uint16_t(flags);
        caps.dataIndices[t] += int(span);
        caps.buttonCaps[t].push_back(button);
    }
}

// Bits are numbered from the lowest bit of the first byte, and a field may cross bytes: with bytes
// 00 C0 01, three bits from bit 14 give 7. Bits past the end of a short report read as 0.
std::uint32_t readBits(std::span<const std::uint8_t> report, std::uint32_t bit,
                       std::uint32_t size) {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t at = bit + i;
        if (at / 8 < report.size() && (report[at / 8] >> (at % 8)) & 1)
            value |= 1u << i;
    }
    return value;
}

void writeBits(std::span<std::uint8_t> report, std::uint32_t bit, std::uint32_t size,
               std::uint32_t value) {
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t at = bit + i;
        // A field that does not fit is cut off at the end of the report. Bits outside the field
        // are left as they were.
        if (at / 8 >= report.size())
            return;
        const std::uint8_t mask = std::uint8_t(1u << (at % 8));
        if ((value >> i) & 1)
            report[at / 8] |= mask;
        else
            report[at / 8] &= std::uint8_t(~mask);
    }
}

// A field's value as the logical range reads it.
std::int64_t fieldValue(const HidControl& control, std::uint32_t raw) {
    // Only a negative minimum makes the field signed. With four bits and a minimum of -8, raw 15
    // becomes 15 - 16 = -1.
    if (control.logicalMin < 0 && control.bitSize < 32 && (raw >> (control.bitSize - 1)) & 1)
        return std::int64_t(raw) - (std::int64_t(1) << control.bitSize);
    return raw;
}

bool inRange(const HidControl& control, std::int64_t value) {
    return value >= control.logicalMin && value <= control.logicalMax;
}

// Report bits begin after the report id byte.
constexpr std::uint32_t kIdBits = 8;

} // namespace

std::optional<std::uint32_t> HidControl::usageAt(std::uint32_t index) const {
    // The ranges are walked as one continuous list: with 0x20 to 0x21 followed by 0x2F, index 2
    // skips two usages and gives 0x2F.
    std::uint32_t skipped = 0;
    for (const UsageRange& range : usages) {
        const std::uint32_t span = range.last >= range.first ? range.last - range.first + 1 : 1;
        if (index < skipped + span)
            return range.first + (index - skipped);
        skipped += span;
    }
    // In a variable item with more fields than usages, the last usage serves for the remaining
    // fields. In an array an index past the list names nothing.
    if (!array && !usages.empty())
        return usages.back().last;
    return std::nullopt;
}

std::optional<HidReportDescriptor> HidReportDescriptor::parse(std::span<const std::uint8_t> bytes) {
    Parser parser;
    // A failure anywhere drops everything read up to then; no partial descriptor is returned.
    if (!parser.run(bytes))
        return std::nullopt;
    HidReportDescriptor descriptor;
    descriptor.m_collections = std::move(parser.collections);
    descriptor.m_numbered = parser.numbered;
    return descriptor;
}

const HidCollectionCaps* HidReportDescriptor::collection(std::uint16_t usagePage,
                                                         std::uint16_t usage) const {
    for (const HidCollectionCaps& caps : m_collections) {
        if (caps.usagePage == usagePage && caps.usage == usage)
            return &caps;
    }
    // Without an exact match the first collection stands in, so a caller that needs the right page
    // must check it on the result. Null means that there are no collections. The pointer is good
    // only while this descriptor lives.
    return m_collections.empty() ? nullptr : &m_collections.front();
}

bool HidReportDescriptor::hasCollectionOnPage(std::uint16_t usagePage) const {
    return std::any_of(m_collections.begin(), m_collections.end(),
                       [&](const HidCollectionCaps& caps) { return caps.usagePage == usagePage; });
}

HidUsageStatus hidGetUsages(const HidCollectionCaps& caps, HidReportType type,
                            std::uint16_t usagePage, std::span<const std::uint8_t> report,
                            std::vector<std::uint16_t>& usages, std::size_t maxUsages) {
    usages.clear();
    // The first byte is needed to select the controls; it is 0 when reports are not numbered.
    if (report.empty())
        return HidUsageStatus::InvalidReportLength;
    // Tells a report id that has no buttons of this type from a known report in which nothing is
    // pressed, which is a success with an empty list.
    bool known = false;
    bool tooMany = false;
    auto add = [&](std::uint32_t usage) {
        // Usage 0 means none, which is also what the value_or(0) below relies on.
        if (usage >> 16 != usagePage || (usage & 0xFFFF) == 0)
            return;
        if (usages.size() < maxUsages)
            usages.push_back(std::uint16_t(usage));
        else
            tooMany = true;
    };
    for (const HidControl& control : caps.controls) {
        if (control.type != type || control.reportId != report[0] || !control.isButton())
            continue;
        known = true;
        for (std::uint32_t i = 0; i < control.count; ++i) {
            const std::uint32_t raw = readBits(
                report, kIdBits + control.bitOffset + i * control.bitSize, control.bitSize);
            // In a variable item field i belongs to usage i, and any non-zero value means on.
            if (!control.array) {
                if (raw)
                    add(control.usageAt(i).value_or(0));
                continue;
            }
            const std::int64_t value = fieldValue(control, raw);
            // An array field outside the logical range reports no usage: with a minimum of 1, the
            // value 0 means that nothing is pressed.
            if (!inRange(control, value))
                continue;
            // The logical minimum stands for the first usage, so with a minimum of 1 the value 3
            // is index 2, the third usage.
            if (auto usage = control.usageAt(std::uint32_t(value - control.logicalMin)))
                add(*usage);
        }
    }
    if (!known)
        return HidUsageStatus::IncompatibleReportId;
    return tooMany ? HidUsageStatus::BufferTooSmall : HidUsageStatus::Success;
}

HidUsageStatus hidSetUsages(const HidCollectionCaps& caps, HidReportType type,
                            std::uint16_t usagePage, std::span<const std::uint16_t> usages,
                            std::span<std::uint8_t> report) {
    // The caller puts the report id in the first byte beforehand. Usages are only switched on
    // here, so the rest must start as zeros for the others to be off.
    if (report.empty())
        return HidUsageStatus::InvalidReportLength;
    HidUsageStatus status = HidUsageStatus::Success;
    for (const std::uint16_t wanted : usages) {
        const std::uint32_t full = (std::uint32_t(usagePage) << 16) | wanted;
        // A usage goes into the first button control that holds it and is not repeated in later
        // ones.
        bool placed = false;
        for (const HidControl& control : caps.controls) {
            if (placed || control.type != type || control.reportId != report[0] ||
                !control.isButton())
                continue;
            for (std::uint32_t i = 0; i < control.count && !placed; ++i) {
                const std::uint32_t bit = kIdBits + control.bitOffset + i * control.bitSize;
                if (!control.array) {
                    if (control.usageAt(i) == full) {
                        // Sets just the lowest bit of the field, even when the field is wider.
                        writeBits(report, bit, 1, 1);
                        placed = true;
                    }
                    continue;
                }
                // An array takes the usage's index in its first free field
                // (zero, as a report starts, or no index at all).
                const std::uint32_t raw = readBits(report, bit, control.bitSize);
                // The field already holds a valid index, perhaps from a usage placed earlier in
                // this call, so the next field is tried.
                if (raw != 0 && inRange(control, fieldValue(control, raw)))
                    continue;
                for (std::uint32_t index = 0;
                     std::int64_t(index) <= std::int64_t(control.logicalMax) - control.logicalMin;
                     ++index) {
                    const auto usage = control.usageAt(index);
                    // The logical range may be larger than the usage list; the search ends at the
                    // first index without a usage.
                    if (!usage)
                        break;
                    if (*usage == full) {
                        // The reverse of the reading above: index 2 with a logical minimum of 1 is
                        // written as 3.
                        writeBits(report, bit, control.bitSize,
                                  std::uint32_t(std::int64_t(index) + control.logicalMin));
                        placed = true;
                        break;
                    }
                }
                if (!placed)
                    break; // this array does not hold the usage
            }
        }
        // A usage that finds no place does not stop the rest: the others are still set, and the
        // status tells that at least one is missing.
        if (!placed)
            status = HidUsageStatus::UsageNotFound;
    }
    return status;
}

} // namespace tallux
