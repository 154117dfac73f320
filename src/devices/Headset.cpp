// SPDX-License-Identifier: GPL-2.0-or-later
// Finding, opening and closing the headset, and its lamps.
#include "devices/Headset.h"

#include <algorithm>

namespace tallux {

namespace {

// Telephony usages that select a device, and the LED usages.
constexpr std::uint16_t kUsageHandset = 0x04;
constexpr std::uint16_t kUsageHeadset = 0x05;
constexpr std::uint16_t kLedMute = 0x09;
constexpr std::uint16_t kLedOffHook = 0x17;
constexpr std::uint16_t kLedRing = 0x18;
constexpr std::uint16_t kLedOnLine = 0x2A;
// Telephony buttons whose kind (state or press) is read from the device.
constexpr std::uint16_t kButtonHook = 0x20;
constexpr std::uint16_t kButtonPhoneMute = 0x2F;

// Limits the scan in readCaps as well as the log, so a lamp or button listed after the 256th entry
// is not picked up.
constexpr std::size_t kMaxLoggedCaps = 256;

QString yesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString hex4(std::uint16_t value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// The last handset or headset listed, else the first telephony device.
const HidDeviceInfo* chooseDevice(const QList<HidDeviceInfo>& devices) {
    // A later match overwrites an earlier one, so the last handset or headset wins. The result
    // points into the caller's list, which must outlive its use.
    const HidDeviceInfo* chosen = nullptr;
    for (const HidDeviceInfo& device : devices) {
        if (device.usagePage == kHidPageTelephony &&
            (device.usage == kUsageHandset || device.usage == kUsageHeadset))
            chosen = &device;
    }
    if (chosen)
        return chosen;
    for (const HidDeviceInfo& device : devices) {
        if (device.usagePage == kHidPageTelephony)
            return &device;
    }
    return nullptr;
}

} // namespace

// Only the interval is set here; open() starts the timer. The timer is a member, so its
// connection, which captures this, ends with the object.
Headset::Headset(std::unique_ptr<HidSystem> system) : m_system(std::move(system)) {
    m_timer.setInterval(kHeadsetPollMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
}

Headset::~Headset() = default;

void Headset::log(const QString& text) const {
    if (m_log)
        m_log(text);
}

void Headset::open() {
    if (m_device) {
        log(QStringLiteral("Device already opened"));
        return;
    }
    const QList<HidDeviceInfo> devices = m_system->enumerate();
    for (const HidDeviceInfo& device : devices) {
        log(QStringLiteral("Device Found %1:%2 (usage: %3:%4)")
                .arg(hex4(device.vendorId), hex4(device.productId), hex4(device.usagePage),
                     hex4(device.usage)));
        log(QStringLiteral("  Manufacturer: ") + device.manufacturer);
        log(QStringLiteral("  Product:      ") + device.product);
    }
    const HidDeviceInfo* chosen = chooseDevice(devices);
    if (!chosen) {
        log(QStringLiteral("Telephony Device not found"));
        return;
    }
    log(QStringLiteral("Device Selected %1:%2 (usage: %3:%4)")
            .arg(hex4(chosen->vendorId), hex4(chosen->productId), hex4(chosen->usagePage),
                 hex4(chosen->usage)));
    HidOpenFailure failure = HidOpenFailure::None;
    // Held in a local until the report descriptor is understood: an early return below then closes
    // the device again, m_device stays null, and a later open() starts afresh.
    std::unique_ptr<HidDevice> device = m_system->open(chosen->path, &failure);
    if (!device) {
        log(QStringLiteral("hid_open_path() returned error"));
        if (failure == HidOpenFailure::NoPermission)
            log(QStringLiteral("No permission to open %1: the headset was found, but this user "
                               "may not use it. Install the program's udev rule for telephony "
                               "headsets, then plug the headset in again.")
                    .arg(chosen->path));
        return;
    }
    const QByteArray raw = m_system->reportDescriptor(chosen->path);
    m_descriptor = HidReportDescriptor::parse(
        std::span(reinterpret_cast<const std::uint8_t*>(raw.constData()), std::size_t(raw.size())));
    // m_caps points into m_descriptor, so the two are set and cleared together. collection() falls
    // back to the first collection, so null here means that parsing failed or that no collection
    // was declared.
    m_caps = m_descriptor ? m_descriptor->collection(chosen->usagePage, chosen->usage) : nullptr;
    if (!m_caps) {
        log(QStringLiteral("The report descriptor of %1 could not be read").arg(chosen->path));
        m_descriptor.reset();
        return;
    }
    m_device = std::move(device);
    const HidCollectionCaps& c = *m_caps;
    using T = HidReportType;
    log(QString::asprintf("Device Opened %02hhx %02hhx /iof-rl %d %d %d /nlc %d /ni-bvd %d %d %d "
                          "/no-bvd %d %d %d /nf-bvd %d %d %d",
                          static_cast<unsigned char>(c.usagePage),
                          static_cast<unsigned char>(c.usage), c.length(T::Input),
                          c.length(T::Output), c.length(T::Feature), c.linkCollections,
                          int(c.buttons(T::Input).size()), c.valueCaps[0], c.dataIndices[0],
                          int(c.buttons(T::Output).size()), c.valueCaps[1], c.dataIndices[1],
                          int(c.buttons(T::Feature).size()), c.valueCaps[2], c.dataIndices[2]));
    // Must come before sendLeds, which takes the lamps' report ids from m_leds.
    readCaps();
    if (!m_device->flushInput())
        log(QStringLiteral("FlushQueue failed"));
    // The hook starts out agreeing with the calls. When a device opens during a call, its first
    // on-hook report is then seen as a change from off-hook and ends the call; starting from
    // false, it would be no change at all.
    m_hookState = m_offHook;
    m_rejectPending = false;
    // Brings the new device up to the lamp states remembered while none was open.
    sendLeds(0, 0);
    m_timer.start();
}

// The casts keep the low byte of pages and usages, so usage 0x002A is logged as 2a.
void Headset::logCaps(const char* title, const std::vector<HidButtonCaps>& caps) const {
    const std::size_t count = std::min(caps.size(), kMaxLoggedCaps);
    log(QString::asprintf("%s ButtonCaps %d:", title, int(count)));
    for (std::size_t i = 0; i < count; ++i) {
        const HidButtonCaps& b = caps[i];
        log(QString::asprintf(
            "%02hhx %d %d %d %d %d %d %02hhx %02hhx %02hhx",
            static_cast<unsigned char>(b.usagePage), b.reportId, int(b.isRange), int(b.isAbsolute),
            b.linkCollection, b.dataIndexMin, b.bitField, static_cast<unsigned char>(b.usageMin),
            static_cast<unsigned char>(b.usageMax), static_cast<unsigned char>(b.linkUsage)));
    }
}

// Whether each button reports a state or a press, and which report carries
// each lamp.
void Headset::readCaps() {
    const auto& inputs = m_caps->buttons(HidReportType::Input);
    logCaps("Input", inputs);
    // Cleared first, because a device that lacks one of these buttons would otherwise keep the
    // previous device's setting.
    m_hookAbsolute = m_muteAbsolute = false;
    for (std::size_t i = 0; i < std::min(inputs.size(), kMaxLoggedCaps); ++i) {
        const HidButtonCaps& b = inputs[i];
        if (b.usagePage != kHidPageTelephony)
            continue;
        // The counter is wider than the 16-bit usages: with usageMax 0xFFFF a 16-bit counter would
        // wrap to 0 and the loop would not end.
        for (std::uint32_t u = b.usageMin; u <= b.usageMax; ++u) {
            if (u == kButtonHook)
                m_hookAbsolute = b.isAbsolute;
            else if (u == kButtonPhoneMute)
                m_muteAbsolute = b.isAbsolute;
        }
    }
    const auto& outputs = m_caps->buttons(HidReportType::Output);
    logCaps("Output", outputs);
    // An empty id means that the device lacks the lamp. Id 0 is a real value here: it is what a
    // device without numbered reports gives.
    m_leds = {};
    for (std::size_t i = 0; i < std::min(outputs.size(), kMaxLoggedCaps); ++i) {
        const HidButtonCaps& b = outputs[i];
        if (b.usagePage != kHidPageLed)
            continue;
        for (std::uint32_t u = b.usageMin; u <= b.usageMax; ++u) {
            if (u == kLedOnLine)
                m_leds.onLine = b.reportId;
            else if (u == kLedOffHook)
                m_leds.offHook = b.reportId;
            else if (u == kLedRing)
                m_leds.ring = b.reportId;
            else if (u == kLedMute)
                m_leds.mute = b.reportId;
        }
    }
}

void Headset::close(bool resetLeds) {
    // Closing twice does no harm, so the caller need not know whether a failed read in poll() has
    // closed the device already.
    if (!m_device)
        return;
    m_timer.stop();
    // Needs the device still open, so it comes before the reset below. Every lamp is sent, but
    // m_mute is not cleared, so the mute lamp keeps its state.
    if (resetLeds) {
        m_offHook = m_ring = false;
        sendLeds(0, 0);
    }
    log(QStringLiteral("Device Closed"));
    m_device.reset();
    m_caps = nullptr;
    m_descriptor.reset();
}

// The states are remembered even with no device open; sendLeds then does nothing and open() sends
// them later. Both are updated before anything is sent, since one report may carry both lamps.
void Headset::setCallIndicators(bool ringing, bool inCall) {
    const bool offHookChanges = m_offHook != inCall;
    const bool ringChanges = m_ring != ringing;
    if (offHookChanges) {
        m_offHook = inCall;
        log(QStringLiteral("Set off-hook: ") + yesNo(inCall));
    }
    if (ringChanges) {
        m_ring = ringing;
        log(QStringLiteral("Set ring: ") + yesNo(ringing));
    }
    // Off-hook has to be the first argument, because sendLeds looks for it only there. Answering a
    // ringing call turns ring off and off-hook on at once and gives sendLeds(0x17, 0x18).
    if (offHookChanges && ringChanges)
        sendLeds(kLedOffHook, kLedRing);
    else if (offHookChanges)
        sendLeds(kLedOffHook, 0);
    else if (ringChanges)
        sendLeds(kLedRing, 0);
}

void Headset::setMuteIndicator(bool muted) {
    // handleMute stores the new state only after its action has run, so a call coming back here
    // from that action still sees a change and updates the lamp.
    if (m_mute == muted)
        return;
    m_mute = muted;
    log(QStringLiteral("Set mute: ") + yesNo(muted));
    sendLeds(kLedMute, 0);
}

// Usages 0, 0 send every lamp. Each report that holds a wanted lamp is
// written whole: every lamp it holds is set as it is now.
void Headset::sendLeds(std::uint16_t usage1, std::uint16_t usage2) {
    if (!m_device)
        return;
    log(QString::asprintf("OUT --- Update LEDs state, Usages: 0x%02hx 0x%02hx ---", usage1,
                          usage2));
    // The length counts the report id byte and is that of the longest output report; 0 means that
    // the collection has no output report.
    const int length = m_caps->length(HidReportType::Output);
    log(QString::asprintf("OUT Report length %d", length));
    if (length == 0)
        return;
    const bool all = usage1 == 0;
    // Holds each report id once, so lamps that share a report cost one write: with on-line,
    // off-hook and ring all in report 2, this is just {2}.
    std::vector<std::uint8_t> ids;
    auto want = [&ids](const std::optional<std::uint8_t>& id) {
        if (id && std::find(ids.begin(), ids.end(), *id) == ids.end())
            ids.push_back(*id);
    };
    // The on-line lamp has no state of its own and follows off-hook.
    if (all || usage1 == kLedOffHook) {
        want(m_leds.onLine);
        want(m_leds.offHook);
    }
    if (all || usage1 == kLedRing || usage2 == kLedRing)
        want(m_leds.ring);
    if (all || usage1 == kLedMute)
        want(m_leds.mute);

    for (const std::uint8_t id : ids) {
        // Starts as zeros, so a lamp that is not added to the list below is written as off.
        std::vector<std::uint8_t> report(std::size_t(length), 0);
        report[0] = id;
        std::vector<std::uint16_t> on;
        // An empty id equals no report id, so a lamp that the device lacks is skipped here.
        auto lit = [&](const std::optional<std::uint8_t>& led, std::uint16_t usage, bool state) {
            if (led == id && state)
                on.push_back(usage);
        };
        lit(m_leds.onLine, kLedOnLine, m_offHook);
        lit(m_leds.offHook, kLedOffHook, m_offHook);
        lit(m_leds.ring, kLedRing, m_ring);
        lit(m_leds.mute, kLedMute, m_mute);
        hidSetUsages(*m_caps, HidReportType::Output, kHidPageLed, on, report);
        QString bytes = QStringLiteral("Report:");
        for (const std::uint8_t b : report)
            bytes += QString::asprintf(" 0x%02hx", static_cast<unsigned short>(b));
        log(bytes);
        log(QString::asprintf("OUT set %d Usage(s), report id %d", int(on.size()), int(id)));
        // A failed write only leaves its reason in lastError(). The device stays open; it is a
        // failed read in poll() that closes it.
        if (!m_device->write(report.data(), report.size()))
            m_lastError = m_device->errorText();
    }
}

// Built on the first call. A QTimer belongs to the thread that creates it, so that call must come
// from the window thread too.
Headset& headset() {
    static Headset instance(hidDevicesOnSystem());
    return instance;
}

} // namespace tallux
