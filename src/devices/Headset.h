// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One USB telephony headset or handset over HID. Its lamps (off-hook,
// on-line, ring, mute) show the calls; its buttons (hook switch, phone mute,
// redial) act through HeadsetActions. The device is looked for when the
// engine starts and after every device refresh, polled every 200 ms while it
// is open, and closed when the engine stops or a read fails. The lamp states
// stay across closing and are sent again when a device opens.
// Window thread only.
#include "devices/HidDevices.h"
#include "devices/HidReportDescriptor.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace tallux {

class HeadsetActions;

inline constexpr int kHeadsetPollMs = 200;

class Headset {
public:
    explicit Headset(std::unique_ptr<HidSystem> system);
    ~Headset();
    Headset(const Headset&) = delete;
    Headset& operator=(const Headset&) = delete;

    // Where the buttons act (nullptr: nowhere) and where log lines go.
    void setActions(HeadsetActions* actions) { m_actions = actions; }
    void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }

    // Finds and opens the device; while one is open only says so. Also what
    // the device refresh calls.
    void open();
    // With `resetLeds`, the call lamps go off first.
    void close(bool resetLeds);
    bool isOpen() const { return m_device != nullptr; }

    // After every call state change: ringing = an incoming-call window is
    // open, in call = a call is in progress. Sends the lamps that changed.
    void setCallIndicators(bool ringing, bool inCall);
    // The ring lamp alone, as a call starts ringing.
    void setRing(bool ringing) { setCallIndicators(ringing, m_offHook); }
    // The microphone mute changed.
    void setMuteIndicator(bool muted);

    // One tick of the poll timer: handles at most one input report.
    void poll();
    bool polling() const { return m_timer.isActive(); }
    // The last failed lamp report's reason, empty when none failed.
    const QString& lastError() const { return m_lastError; }

private:
    struct Leds {
        std::optional<std::uint8_t> onLine, offHook, ring, mute; // report ids
    };
    void log(const QString& text) const;
    void logCaps(const char* title, const std::vector<HidButtonCaps>& caps) const;
    void readCaps();
    void sendLeds(std::uint16_t usage1, std::uint16_t usage2);
    void handleInput(std::span<const std::uint8_t> report);
    void handleMute(bool pressed);
    void handleHook(bool pressed);

    std::unique_ptr<HidSystem> m_system;
    HeadsetActions* m_actions = nullptr;
    std::function<void(const QString&)> m_log;
    QTimer m_timer;

    std::unique_ptr<HidDevice> m_device;
    std::optional<HidReportDescriptor> m_descriptor;
    const HidCollectionCaps* m_caps = nullptr;
    bool m_hookAbsolute = false;
    bool m_muteAbsolute = false;
    Leds m_leds;

    bool m_offHook = false; // in call, as last sent
    bool m_ring = false;
    bool m_mute = false;
    bool m_hookState = false; // off-hook as the device last said
    bool m_rejectPending = false;
    QString m_lastError;
};

// The headset on the system's HID devices.
Headset& headset();

} // namespace tallux
