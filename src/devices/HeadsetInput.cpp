// SPDX-License-Identifier: GPL-2.0-or-later
// The headset's buttons: one input report per poll, turned into call actions.
#include "devices/Headset.h"
#include "devices/HeadsetActions.h"

namespace tallux {

namespace {

constexpr std::uint16_t kButtonHook = 0x20;
constexpr std::uint16_t kButtonFlash = 0x21;
constexpr std::uint16_t kButtonRedial = 0x24;
constexpr std::uint16_t kButtonPhoneMute = 0x2F;

constexpr std::size_t kMaxUsages = 32;
// Longer than any report a telephony device sends.
constexpr std::size_t kReadBufferSize = 256;

} // namespace

void Headset::poll() {
    if (!m_device)
        return;
    // Room for the report id that a device without numbered reports leaves out.
    std::uint8_t buffer[kReadBufferSize + 1] = {};
    const bool numbered = m_descriptor->numberedReports();
    const int size = m_device->read(numbered ? buffer : buffer + 1, kReadBufferSize);
    if (size < 0) {
        log(QStringLiteral("hid_read() returned error"));
        close(false);
        return;
    }
    if (size == 0)
        return;
    handleInput(std::span(buffer, std::size_t(size) + (numbered ? 0 : 1)));
}

void Headset::handleInput(std::span<const std::uint8_t> report) {
    log(QString::asprintf("IN --- Received report %d, length %d bytes ---", int(report[0]),
                          int(report.size())));
    std::vector<std::uint16_t> usages;
    const HidUsageStatus status =
        hidGetUsages(*m_caps, HidReportType::Input, kHidPageTelephony, report, usages, kMaxUsages);
    if (status != HidUsageStatus::Success) {
        log(QString::asprintf("HidP_GetUsages failed with code 0x%04hx",
                              static_cast<unsigned short>(status)));
        return;
    }
    log(QString::asprintf("IN get %d Usage(s):", int(usages.size())));
    bool hook = false;
    bool redial = false;
    bool mute = false;
    for (const std::uint16_t usage : usages) {
        log(QString::asprintf("IN %02hhx", static_cast<unsigned char>(usage)));
        switch (usage) {
        case kButtonHook:
            hook = true;
            break;
        case kButtonRedial:
            redial = true;
            break;
        case kButtonPhoneMute:
            mute = true;
            break;
        case kButtonFlash:
            log(QStringLiteral("IN Event: Flash (not implemented)"));
            break;
        default:
            break;
        }
    }
    if (redial) {
        log(QStringLiteral("IN Event: Redial"));
        if (m_actions)
            m_actions->redialLastCall();
    }
    handleMute(mute);
    handleHook(hook);
}

// A mute control that reports its state sets the mute; one that reports
// presses toggles it.
void Headset::handleMute(bool pressed) {
    const bool muted = m_muteAbsolute ? pressed : (pressed ? !m_mute : m_mute);
    if (muted == m_mute)
        return;
    if (m_actions)
        m_actions->setMicrophoneMuted(muted);
    m_mute = muted;
}

// The hook as the device reports it against the calls as the lamps show
// them. Rejecting needs two reports in a row that ask for it, so that one
// bounce of the switch never refuses a call.
void Headset::handleHook(bool pressed) {
    const bool previous = m_hookState;
    const bool offHook = m_hookAbsolute ? pressed : (pressed ? !previous : previous);
    enum class Step { None, Dial, Answer, End, RejectDuringCall, RejectIncoming };
    Step step = Step::None;
    if (offHook && !previous) {
        if (!m_offHook)
            step = m_ring ? Step::Answer : Step::Dial;
    } else if (offHook && previous) {
        if (m_ring)
            step = Step::RejectDuringCall;
    } else if (!offHook && previous) {
        if (m_offHook)
            step = Step::End;
    } else if (m_ring) {
        step = Step::RejectIncoming;
    }

    const bool reject = step == Step::RejectDuringCall || step == Step::RejectIncoming;
    if (reject && !m_rejectPending) {
        m_rejectPending = true;
        return;
    }
    switch (step) {
    case Step::Dial:
        log(QStringLiteral("IN Event: Outgoing call"));
        if (m_actions)
            m_actions->dial();
        break;
    case Step::Answer:
        log(QStringLiteral("IN Event: Answer incoming call"));
        if (m_actions)
            m_actions->answerFirstIncoming();
        break;
    case Step::End:
        log(QStringLiteral("IN Event: End call"));
        if (m_actions)
            m_actions->hangupAll();
        break;
    case Step::RejectDuringCall:
        log(QStringLiteral("IN Event: Reject call during an active call"));
        if (m_actions)
            m_actions->declineLatestIncoming();
        break;
    case Step::RejectIncoming:
        log(QStringLiteral("IN Event: Reject incoming call"));
        if (m_actions)
            m_actions->declineLatestIncoming();
        break;
    case Step::None:
        break;
    }
    m_hookState = offHook;
    m_rejectPending = false;
}

} // namespace tallux
