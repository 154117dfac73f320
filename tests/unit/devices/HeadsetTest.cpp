// SPDX-License-Identifier: GPL-2.0-or-later
// The headset on recorded devices: a handset with an absolute hook switch
// and numbered reports, a headset with a relative one and unnumbered reports.
// Lamps are checked as the reports the device received, buttons as the
// actions they caused.
#include "devices/Headset.h"
#include "devices/HeadsetActions.h"

#include "../QtPrinters.h"
#include "RecordedHid.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace tallux;
using namespace tallux::testing;

namespace {

// Builds the expected list from plain literals, so that it compares directly with the QStringList
// of actions or of written reports.
QStringList strings(const std::vector<const char*>& items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromLatin1(item);
    return list;
}

// These are fixture names, not paths: fixtureDescriptor() adds the folder and the ".hex" ending.
const QString kAbsolute = QStringLiteral("absolute-hook");
const QString kRelative = QStringLiteral("relative-hook");
const QString kMouse = QStringLiteral("mouse");

// Input reports of the recorded devices, as each sends them.
namespace handset { // report 1: hook, mute, redial, flash
// The first byte is the report id, the second holds one bit per button from the lowest up.
// Off-hook is 01, and the redial and flash reports further down are 0104 and 0108.
const QByteArray onHook = hexBytes(QStringLiteral("0100"));
const QByteArray offHook = hexBytes(QStringLiteral("0101"));
} // namespace handset
namespace headsetReports { // no report id: hook, mute, redial, flash
// The same four bits without an id byte in front. A report of 00 means that no button is held,
// which is how a button's release arrives.
const QByteArray none = hexBytes(QStringLiteral("00"));
const QByteArray hook = hexBytes(QStringLiteral("01"));
const QByteArray mute = hexBytes(QStringLiteral("02"));
const QByteArray redial = hexBytes(QStringLiteral("04"));
const QByteArray flash = hexBytes(QStringLiteral("08"));
} // namespace headsetReports

// The program's side: records what the buttons asked for; the microphone
// mute comes back to the lamp as the dial pad's does.
class RecordingActions final : public HeadsetActions {
public:
    // Not owned. It has to be set before a mute button is handled, because setMicrophoneMuted()
    // uses it without a check; SetUp() does so.
    Headset* headset = nullptr;
    QStringList done;

    void dial() override { done << QStringLiteral("dial"); }
    void answerFirstIncoming() override { done << QStringLiteral("answer"); }
    void declineLatestIncoming() override { done << QStringLiteral("decline"); }
    void hangupAll() override { done << QStringLiteral("hang up"); }
    void redialLastCall() override { done << QStringLiteral("redial"); }
    void setMicrophoneMuted(bool muted) override {
        // QString::arg() writes the bool as a number, so the entries read "mute 1" and "mute 0".
        done << QStringLiteral("mute %1").arg(muted);
        // This calls back into the headset while it is still handling the button inside poll().
        // The lamp's report is therefore already written when send() returns.
        headset->setMuteIndicator(muted);
    }
};

class HeadsetTest : public ::testing::Test {
protected:
    // Not owned: the headset takes the system over in SetUp(). The pointer stays usable for adding
    // devices and looking at them as long as the headset keeps it.
    RecordedHidSystem* hid = nullptr;
    std::unique_ptr<Headset> headset;
    RecordingActions actions;
    QStringList log;

    void SetUp() override {
        auto system = std::make_unique<RecordedHidSystem>();
        // The address is taken before the move, which leaves `system` empty.
        hid = system.get();
        headset = std::make_unique<Headset>(std::move(system));
        headset->setActions(&actions);
        headset->setLog([this](const QString& line) { log << line; });
        actions.headset = headset.get();
    }

    // The page is Telephony (0x0B) and the usage a headset (0x05) unless the test passes 0x04 for
    // a handset. The path is the same on each call, so a test that plugs in a second device first
    // clears the list.
    std::shared_ptr<RecordedDevice> plugIn(const QString& descriptor, std::uint16_t usage = 0x05) {
        return hid->add(0x0B, usage, QStringLiteral("/dev/hidraw3"), descriptor);
    }

    // Each queued report, one poll each.
    void send(RecordedDevice& device, const QList<QByteArray>& reports) {
        // A report is queued just before its own poll, so the headset meets the reports as
        // separate events in the order given. That matters for the tests that count repeated
        // reports.
        for (const QByteArray& report : reports) {
            device.input << report;
            headset->poll();
        }
    }

    // Each report becomes lower-case hex without separators, id byte first: report 2 with data 03
    // reads "0203". Tests clear `written` first when they don't want the lamp reports sent on
    // opening.
    static QStringList written(const RecordedDevice& device) {
        QStringList reports;
        for (const QByteArray& report : device.written)
            reports << QString::fromLatin1(report.toHex());
        return reports;
    }
};

struct Listed {
    std::uint16_t usagePage;
    std::uint16_t usage;
    QString path;
};

struct ChoiceCase {
    const char* what;
    QList<Listed> listed; // in the system's order

    // The path expected to be open at the end. It also decides whether the headset must say it is
    // open, must be polling and must have logged that no device was found.
    QString opened; // empty: nothing
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.what;
}

class HeadsetChoice : public HeadsetTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Only the devices' place in the list and their usages vary between the cases; the rest of the
// setup is the same.
TEST_P(HeadsetChoice, OpensTheLastHandsetOrHeadsetElseTheFirstTelephonyDevice) {
    const ChoiceCase& c = GetParam();
    // Devices off the Telephony page get the mouse descriptor, the others one with real telephony
    // buttons and lamps, so usage and descriptor agree.
    for (const Listed& l : c.listed)
        hid->add(l.usagePage, l.usage, l.path, l.usagePage == 0x0B ? kRelative : kMouse);

    headset->open();

    QString opened;
    // The answer is read from the recorded devices rather than from the headset, so it shows which
    // path was really opened. It stays empty if none was.
    for (const auto& device : hid->devices) {
        if (device->isOpen)
            opened = device->info.path;
    }
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(headset->isOpen(), !c.opened.isEmpty());
    EXPECT_EQ(headset->polling(), !c.opened.isEmpty());
    EXPECT_EQ(log.contains(QStringLiteral("Telephony Device not found")), c.opened.isEmpty());
}

const QString kNode1 = QStringLiteral("/dev/hidraw1");
const QString kNode2 = QStringLiteral("/dev/hidraw2");
const QString kNode3 = QStringLiteral("/dev/hidraw3");
const QString kNode4 = QStringLiteral("/dev/hidraw4");

// A handset (0x04) and a headset (0x05) rank equally, and the later one in the list wins: node 4
// in the first case, node 2 in the second. There the telephony device at node 3 comes later still
// but has another usage, so it loses. With only such other usages, 0x01 and 0x06, the earlier one
// at node 2 is taken.
INSTANTIATE_TEST_SUITE_P(
    Devices, HeadsetChoice,
    ::testing::Values(
        ChoiceCase{"handset listed after the headset",
                   {{0x01, 0x02, kNode1},
                    {0x0B, 0x05, kNode2},
                    {0x0C, 0x01, kNode3},
                    {0x0B, 0x04, kNode4}},
                   kNode4},
        ChoiceCase{"headset listed after the handset",
                   {{0x0B, 0x04, kNode1}, {0x0B, 0x05, kNode2}, {0x0B, 0x01, kNode3}},
                   kNode2},
        ChoiceCase{"other telephony devices only: the first",
                   {{0x01, 0x02, kNode1}, {0x0B, 0x01, kNode2}, {0x0B, 0x06, kNode3}},
                   kNode2},
        ChoiceCase{"no telephony device", {{0x01, 0x02, kNode1}, {0x0C, 0x01, kNode2}}, {}}));

// Covers what open() does in one go: log the device, drop stale input and bring the lamps to the
// state kept from before.
TEST_F(HeadsetTest, OpeningReadsTheDeviceAndSendsTheLampsItKeptWhileClosed) {
    headset->setCallIndicators(false, true); // a call before the device came
    auto device = plugIn(kAbsolute, 0x04);
    // Were this report kept, the first poll would treat an old hook position as a fresh event.
    device->input << handset::offHook; // arrived before opening: dropped

    headset->open();

    EXPECT_TRUE(log.contains(QStringLiteral("Device Selected 1234:0100 (usage: 000b:0004)")));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Device Opened 0b 04 /iof-rl 2 2 0 /nlc 1 /ni-bvd 4 0 4 /no-bvd 4 0 4 /nf-bvd 0 0 0")))
        << log.join(u'|').toStdString();
    // On-Line and Off-Hook share report 2; Ring and Mute, each alone, are off.
    EXPECT_EQ(written(*device), strings({"0203", "0300", "0400"}));
    EXPECT_TRUE(device->input.isEmpty());

    // A second open() must leave the running device alone: it logs a line, and the open count
    // stays at 1.
    headset->open();
    EXPECT_EQ(log.last(), QStringLiteral("Device already opened"));
    EXPECT_EQ(device->opened, 1);
}

// A relative hook reports presses, not a position, so the same report 01 has to mean "answer"
// while ringing and "hang up" during a call.
TEST_F(HeadsetTest, RelativeHookAnswersWithOnePressAndEndsTheCallWithTheNext) {
    auto device = plugIn(kRelative);
    headset->open();
    headset->setRing(true);

    send(*device, {headsetReports::hook});
    EXPECT_EQ(actions.done, strings({"answer"}));
    EXPECT_TRUE(log.contains(QStringLiteral("IN Event: Answer incoming call")));
    // The headset learns about the call from its lamp state; without this line the next press
    // would not find a call to end.
    headset->setCallIndicators(false, true); // the call is confirmed

    // The release comes first so that the hook report after it is a new press. The releases
    // themselves cause no action, hence just one more entry.
    send(*device, {headsetReports::none, headsetReports::hook, headsetReports::none});
    EXPECT_EQ(actions.done, strings({"answer", "hang up"}));
    EXPECT_TRUE(log.contains(QStringLiteral("IN Event: End call")));
}

struct RejectCase {
    const char* what;
    // True puts a call in progress before the second one rings, which reverses the meaning of the
    // two hook positions.
    bool inCall;
    QList<QByteArray> reports;
    std::vector<const char*> done;
};

void PrintTo(const RejectCase& c, std::ostream* out) {
    *out << c.what;
}

class AbsoluteHookReject : public HeadsetTest, public ::testing::WithParamInterface<RejectCase> {};

// An absolute hook reports its position, so a single report that repeats the present position is
// no sign of a wish to decline. The second one in a row is. Ringing is switched on in all cases,
// also in the one that ends the call.
TEST_P(AbsoluteHookReject, NeedsTwoReportsInARow) {
    const RejectCase& c = GetParam();
    headset->setCallIndicators(false, c.inCall);
    auto device = plugIn(kAbsolute, 0x04);
    headset->open();
    headset->setRing(true);

    send(*device, c.reports);

    EXPECT_EQ(actions.done, strings(c.done));
}

// In the bounce case the off-hook report breaks the run of on-hook reports at one, so nothing is
// declined, and the two off-hook reports give a single "answer". Lifting or putting down the
// handset changes its position and needs no repeat: on-hook during a call ends it with one report.
INSTANTIATE_TEST_SUITE_P(
    Reports, AbsoluteHookReject,
    ::testing::Values(
        RejectCase{"on-hook once while ringing: ignored", false, {handset::onHook}, {}},
        RejectCase{"on-hook twice while ringing: declined",
                   false,
                   {handset::onHook, handset::onHook},
                   {"decline"}},
        RejectCase{"a bounce, then lifted: answered, never declined",
                   false,
                   {handset::onHook, handset::offHook, handset::offHook},
                   {"answer"}},
        RejectCase{"off-hook twice while a second call rings: declined",
                   true,
                   {handset::offHook, handset::offHook},
                   {"decline"}},
        RejectCase{"put down during a call: ended", true, {handset::onHook}, {"hang up"}}));

// The device sends presses only, so the headset has to remember the mute state and turn it over
// each time. The release between the presses is what makes the second one count.
TEST_F(HeadsetTest, RelativeMutePressedTwiceMutesThenUnmutesAndTheLampFollows) {
    auto device = plugIn(kRelative);
    headset->open();
    device->written.clear();

    send(*device, {headsetReports::mute, headsetReports::none});
    EXPECT_EQ(actions.done, strings({"mute 1"}));
    // The leading 00 stands where a numbered report has its id. Mute is the fourth lamp of the
    // descriptor, bit 3, hence 08.
    EXPECT_EQ(written(*device), strings({"0008"}));

    send(*device, {headsetReports::mute});
    EXPECT_EQ(actions.done, strings({"mute 1", "mute 0"}));
    EXPECT_EQ(written(*device), strings({"0008", "0000"}));
}

// On the handset, report 2 holds two lamps and reports 3 and 4 one each. A change writes the
// reports it touches, once each, and leaves the others out.
TEST_F(HeadsetTest, LampsThatShareAReportGoInOneReport) {
    auto numbered = plugIn(kAbsolute, 0x04);
    headset->open();
    numbered->written.clear();

    headset->setRing(true);
    EXPECT_EQ(written(*numbered), strings({"0301"}));
    // Answered: ring off and off-hook on in one update.
    headset->setCallIndicators(false, true);
    // Going from ringing to answered adds two reports: report 2 with both of its lamps on (03) and
    // report 3 with Ring off. Report 4 is not sent, as mute did not change.
    EXPECT_EQ(written(*numbered), strings({"0301", "0203", "0300"}));
    EXPECT_EQ(log.filter(QStringLiteral("OUT --- Update LEDs")).last(),
              QStringLiteral("OUT --- Update LEDs state, Usages: 0x17 0x18 ---"));
    headset->setMuteIndicator(true);
    EXPECT_EQ(written(*numbered).last(), QStringLiteral("0401"));

    // Without numbered reports every lamp lives in the one report.
    headset->close(false);
    // Both devices have the same path, and the recorded system opens the first one that matches.
    // The old one must go, or it would be opened instead.
    hid->devices.clear();
    auto single = plugIn(kRelative);
    headset->open();
    single->written.clear();
    headset->setCallIndicators(true, true);
    // 0f is all four lamps: Off-Hook and On-Line (3), Ring (4) and Mute (8). Mute was set on the
    // handset above and has outlasted close(false) and the change of device.
    EXPECT_EQ(written(*single), strings({"000f"}));
}

// After a failed read the headset closes by itself but keeps the lamp state, so the next open()
// can restore it.
TEST_F(HeadsetTest, AReadErrorClosesTheDeviceAndTheRefreshOpensItAgain) {
    auto device = plugIn(kAbsolute, 0x04);
    headset->open();
    headset->setCallIndicators(false, true);
    device->written.clear();

    // From here read() returns -1, which the next poll takes as the loss of the device.
    device->readFails = true; // unplugged
    headset->poll();
    EXPECT_FALSE(headset->isOpen());
    EXPECT_FALSE(headset->polling());
    EXPECT_FALSE(device->isOpen);
    EXPECT_TRUE(log.contains(QStringLiteral("hid_read() returned error")));
    EXPECT_TRUE(device->written.isEmpty()) << "no lamp reset after a read error";
    headset->poll(); // nothing happens while closed

    device->readFails = false; // plugged in again
    headset->open();
    EXPECT_TRUE(headset->isOpen());
    // The same recorded device is opened again, so its count goes on from 1 to 2.
    EXPECT_EQ(device->opened, 2);
    EXPECT_EQ(written(*device), strings({"0203", "0300", "0400"}));
    // The call indicator set before the error still holds, so putting the handset down ends the
    // call rather than counting towards a decline.
    send(*device, {handset::onHook});
    EXPECT_EQ(actions.done, strings({"hang up"}));
}

// close(true) switches the call lamps off before closing. A write that fails must neither stop the
// remaining writes nor keep the device open.
TEST_F(HeadsetTest, StoppingTurnsTheLampsOffAndAFailedWriteIsKept) {
    auto device = plugIn(kAbsolute, 0x04);
    headset->open();
    headset->setCallIndicators(true, true);
    headset->setMuteIndicator(true);
    device->written.clear();

    device->writeFails = true;
    headset->close(true);
    // The recorded device notes a report before refusing it, so all three attempts show here.
    // Reports 2 and 3 go to 00, while report 4 keeps 01 for mute.
    EXPECT_EQ(written(*device), strings({"0200", "0300", "0401"})) << "mute stays as it is";
    EXPECT_EQ(headset->lastError(), QStringLiteral("write refused"));
    EXPECT_EQ(log.last(), QStringLiteral("Device Closed"));
    EXPECT_FALSE(device->isOpen);
}

TEST_F(HeadsetTest, OpenFailuresAreLoggedAndMissingPermissionIsNamed) {
    auto device = plugIn(kRelative);
    device->openFailure = HidOpenFailure::Other;
    headset->open();
    EXPECT_FALSE(headset->isOpen());
    EXPECT_EQ(log.last(), QStringLiteral("hid_open_path() returned error"));

    // Cleared so that the count below covers the second attempt alone.
    log.clear();
    device->openFailure = HidOpenFailure::NoPermission;
    headset->open();
    EXPECT_FALSE(headset->isOpen());
    // This has to be an ASSERT: the checks after it use log.last(), which needs a log that is not
    // empty.
    ASSERT_EQ(log.filter(QStringLiteral("No permission")).size(), 1);
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("No permission to open /dev/hidraw3:")));
    EXPECT_TRUE(log.last().contains(QStringLiteral("udev rule")));
}

// Runs both kinds of report through the same buttons: the bit for redial is 04 with an id in front
// and without one.
TEST_F(HeadsetTest, RedialActsFlashIsOnlyLoggedAndForeignReportsAreRefused) {
    auto numbered = plugIn(kAbsolute, 0x04);
    headset->open();

    send(*numbered, {hexBytes(QStringLiteral("0104")), hexBytes(QStringLiteral("0108"))});
    EXPECT_EQ(actions.done, strings({"redial"}));
    EXPECT_TRUE(log.contains(QStringLiteral("IN Event: Redial")));
    EXPECT_TRUE(log.contains(QStringLiteral("IN Event: Flash (not implemented)")));

    // The volume keys' report of the other collection on the same node.
    send(*numbered, {hexBytes(QStringLiteral("0501"))});
    EXPECT_EQ(log.last(), QStringLiteral("HidP_GetUsages failed with code 0x000a"));

    headset->close(false);
    hid->devices.clear();
    auto unnumbered = plugIn(kRelative);
    headset->open();
    send(*unnumbered, {headsetReports::redial, headsetReports::flash});
    // `done` is not cleared between the devices, so the second "redial" comes from the headset
    // without numbered reports.
    EXPECT_EQ(actions.done, strings({"redial", "redial"}));
    // The device sent one byte. The length of 2 includes a report id of 0 placed in front, so that
    // both kinds of report have their data at the same offset.
    EXPECT_TRUE(log.contains(QStringLiteral("IN --- Received report 0, length 2 bytes ---")));
}

} // namespace
