// SPDX-License-Identifier: GPL-2.0-or-later
// Report descriptors read into capabilities, and usages read from and set in
// reports: the recorded devices, arrays, extended usages and malformed input.
#include "devices/HidReportDescriptor.h"

#include "RecordedHid.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace tallux;
using namespace tallux::testing;

namespace {

std::vector<std::uint8_t> bytes(const QByteArray& data) {
    return {data.begin(), data.end()};
}

// QByteArray::fromHex() skips characters that are not hex digits, so the literals may be grouped
// with spaces.
std::vector<std::uint8_t> bytes(const char* hex) {
    return bytes(hexBytes(QString::fromLatin1(hex)));
}

// Pads to two digits. A 16-bit usage takes four at most, which fits the buffer with its
// terminating zero.
std::string hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x", value);
    return text;
}

// One line per top-level collection: usage, report lengths, link
// collections, the button capabilities (page, usage or range, report id,
// absolute or relative) and the number of value capabilities per type.
std::string summary(const HidCollectionCaps& caps) {
    std::string text = hex(caps.usagePage) + ":" + hex(caps.usage);
    const char* names[] = {" in", " out", " feature"};
    // The index serves as report type, as position in `names` and as position in `valueCaps`, so
    // these three must keep the same order.
    for (int t = 0; t < 3; ++t) {
        const auto type = HidReportType(t);
        // The length counts a byte for the report id even when the device sends none:
        // relative-hook has one byte of buttons and shows "in 2B".
        text += std::string(names[t]) + " " + std::to_string(caps.length(type)) + "B";
        for (const HidButtonCaps& b : caps.buttons(type)) {
            text += " " + hex(b.usagePage) + "/" + hex(b.usageMin);
            if (b.isRange)
                text += "-" + hex(b.usageMax);
            text += "#" + std::to_string(b.reportId) + (b.isAbsolute ? "a" : "r");
            // Collection 0 is the top-level one and is left out. A suffix such as "@1=01:01"
            // therefore marks buttons inside a nested collection, with its index and usage.
            if (b.linkCollection)
                text += "@" + std::to_string(b.linkCollection) + "=" + hex(b.linkUsagePage) + ":" +
                        hex(b.linkUsage);
        }
        if (caps.valueCaps[t])
            text += " values " + std::to_string(caps.valueCaps[t]);
    }
    return text + " nlc " + std::to_string(caps.linkCollections);
}

struct FixtureCase {
    const char* name;
    bool numbered;
    // The expected summary() lines, one for each top-level collection, in the descriptor's order.
    std::vector<std::string> collections;
};

void PrintTo(const FixtureCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordedDescriptors : public ::testing::TestWithParam<FixtureCase> {};

// Compares whole lists of text lines, so a collection too many, one missing or one out of order
// fails as well as a wrong button.
TEST_P(RecordedDescriptors, GiveTheirCollectionsReportsAndButtons) {
    const FixtureCase& c = GetParam();
    const auto descriptor =
        HidReportDescriptor::parse(bytes(fixtureDescriptor(QString::fromLatin1(c.name))));
    // The result is dereferenced below, so a descriptor that failed to parse must end the test
    // here.
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->numberedReports(), c.numbered);
    std::vector<std::string> collections;
    for (const HidCollectionCaps& caps : descriptor->collections())
        collections.push_back(summary(caps));
    EXPECT_EQ(collections, c.collections);
}

// To read a line: "0b/2f#1r" is page 0b, usage 2f, in report 1, relative. The mouse's
// "09/01-03#0a@1=01:01" is one capability for buttons 1 to 3, absolute, without a report id, in
// nested collection 1. Its "nlc 2" counts that collection and the top-level one.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RecordedDescriptors,
    ::testing::Values(
        FixtureCase{"absolute-hook",
                    true,
                    {"0b:04 in 2B 0b/20#1a 0b/2f#1r 0b/24#1r 0b/21#1r"
                     " out 2B 08/17#2a 08/2a#2a 08/18#3a 08/09#4a feature 0B nlc 1",
                     "0c:01 in 2B 0c/e9#5a 0c/ea#5a out 0B feature 0B nlc 1"}},
        FixtureCase{"relative-hook",
                    false,
                    {"0b:05 in 2B 0b/20#0r 0b/2f#0r 0b/24#0r 0b/21#0r"
                     " out 2B 08/17#0a 08/2a#0a 08/18#0a 08/09#0a feature 0B nlc 1"}},
        FixtureCase{
            "mouse", false, {"01:02 in 4B 09/01-03#0a@1=01:01 values 2 out 0B feature 0B nlc 2"}}));

// A headset whose buttons and lamps are arrays: input report 7 holds two
// 2-bit selectors of hook (1), mute (2) and redial (3); output report 7 two
// 4-bit selectors of the four lamps (1-4), then one lamp by an extended
// usage written while the usage page is Telephony.
const char* const kArrays = "050b 0905 a101 8507"
                            "1501 2503 7502 9502 0920 092f 0924 8100 9501 7504 8103"
                            "0508 1501 2504 7504 9502 0917 092a 0918 0909 9100"
                            "1500 2501 7501 9501 0b4b000800 050b 9102 9507 9103 c0";

struct UsageCase {
    const char* what;
    HidReportType type;
    std::uint16_t page;
    const char* report; // as read, or as it starts when setting
    // Expected output when the case reads, input when it sets.
    std::vector<std::uint16_t> usages;
    // The most usages a read may return. It is not used when setting, where the cases pass 0.
    std::size_t max;
    HidUsageStatus status;
    const char* result; // the report after setting; nullptr when reading
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.what;
}

class ArrayUsages : public ::testing::TestWithParam<UsageCase> {};

// One test for both directions: a case without `result` reads usages from its report, the others
// write usages into it.
TEST_P(ArrayUsages, AreReadAndSetWhereTheDescriptorPutsThem) {
    const UsageCase& c = GetParam();
    const auto descriptor = HidReportDescriptor::parse(bytes(kArrays));
    ASSERT_TRUE(descriptor);
    // The array descriptor has a single top-level collection, so the first is the one wanted.
    const HidCollectionCaps& caps = descriptor->collections().front();
    std::vector<std::uint8_t> report = bytes(c.report);
    if (!c.result) {
        std::vector<std::uint16_t> usages;
        EXPECT_EQ(hidGetUsages(caps, c.type, c.page, report, usages, c.max), c.status);
        EXPECT_EQ(usages, c.usages);
    } else {
        EXPECT_EQ(hidSetUsages(caps, c.type, c.page, c.usages, report), c.status);
        // The whole report is compared, so a bit changed outside the wanted field fails too.
        EXPECT_EQ(report, bytes(c.result));
    }
}

constexpr auto kIn = HidReportType::Input;
constexpr auto kOut = HidReportType::Output;
using S = HidUsageStatus;

// In 070d the data byte is binary 1101. Its low two bits, 01, select hook (0x20) and the next two,
// 11, select redial (0x24). Setting 0x18 and 0x09 puts lamp 3 into the low four bits and lamp 4
// into the high four, giving 43. The extended usage is the lowest bit of the byte after that. On
// an error the work done so far stays: the first usage that had room, or the lamp that was found.
INSTANTIATE_TEST_SUITE_P(
    Reports, ArrayUsages,
    ::testing::Values(
        UsageCase{
            "hook and redial selected", kIn, 0x0B, "070d", {0x20, 0x24}, 32, S::Success, nullptr},
        UsageCase{"nothing selected", kIn, 0x0B, "0700", {}, 32, S::Success, nullptr},
        UsageCase{"more than room for", kIn, 0x0B, "070d", {0x20}, 1, S::BufferTooSmall, nullptr},
        UsageCase{"another page", kIn, 0x08, "070d", {}, 32, S::Success, nullptr},
        UsageCase{"a report the collection does not have",
                  kIn,
                  0x0B,
                  "0801",
                  {},
                  32,
                  S::IncompatibleReportId,
                  nullptr},
        UsageCase{"two lamps into the two selectors",
                  kOut,
                  0x08,
                  "070000",
                  {0x18, 0x09},
                  0,
                  S::Success,
                  "074300"},
        UsageCase{"the extended usage on its own page",
                  kOut,
                  0x08,
                  "070000",
                  {0x4B},
                  0,
                  S::Success,
                  "070001"},
        UsageCase{"a lamp the report lacks; the others still set",
                  kOut,
                  0x08,
                  "070000",
                  {0x18, 0x19},
                  0,
                  S::UsageNotFound,
                  "070300"}));

// Each entry breaks one rule, and parse() must give no result at all rather than the part read so
// far.
TEST(HidReportDescriptor, RefusesMalformedDescriptors) {
    const char* const cases[] = {
        "05",           // data cut off
        "c0",           // end of a collection never opened
        "050b0905a101", // a collection never closed
        "7521",         // 33-bit fields
        "b4",           // pop without push
        "8500",         // report id 0
        "fe05",         // long item cut off
    };
    for (const char* hexText : cases)
        EXPECT_FALSE(HidReportDescriptor::parse(bytes(hexText))) << hexText;
    // A long item is skipped; what follows still counts.
    const auto withLong = HidReportDescriptor::parse(bytes("fe020aaabb 050b0905a101c0"));
    ASSERT_TRUE(withLong);
    EXPECT_TRUE(withLong->hasCollectionOnPage(kHidPageTelephony));
}

// The udev rule's helper: run on a device's sysfs folder.
TEST(HeadsetCheck, TellsTelephonyDevicesByTheirDescriptor) {
    QTemporaryDir sysfs;
    // Lays out a folder as the helper expects it, with the descriptor in device/report_descriptor.
    // The file is closed when the lambda returns, so its bytes are on disk before the helper
    // starts.
    auto device = [&](const QString& name, const QByteArray& descriptor) {
        const QString folder = sysfs.filePath(name);
        QDir().mkpath(folder + QStringLiteral("/device"));
        QFile file(folder + QStringLiteral("/device/report_descriptor"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(descriptor);
        return folder;
    };
    const struct {
        QString folder;
        int exitCode;
    } cases[] = {
        {device(QStringLiteral("handset"), fixtureDescriptor(QStringLiteral("absolute-hook"))), 0},
        {device(QStringLiteral("headset"), fixtureDescriptor(QStringLiteral("relative-hook"))), 0},
        {device(QStringLiteral("mouse"), fixtureDescriptor(QStringLiteral("mouse"))), 1},
        {device(QStringLiteral("broken"), hexBytes(QStringLiteral("050b0905a101"))), 2},
        {sysfs.filePath(QStringLiteral("gone")), 2},
    };
    for (const auto& c : cases) {
        QProcess check;
        check.start(QStringLiteral(TALLUX_HEADSET_CHECK), {c.folder});
        // False if the helper did not start or ran longer than ten seconds. The exit code would
        // mean nothing then, so the test stops.
        ASSERT_TRUE(check.waitForFinished(10000));
        EXPECT_EQ(check.exitCode(), c.exitCode) << c.folder.toStdString();
    }
}

} // namespace
