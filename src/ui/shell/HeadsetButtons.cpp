// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/HeadsetButtons.h"

#include "app/SettingsStore.h"
#include "devices/Headset.h"
#include "sip/CallEvents.h"
#include "sip/CallOperations.h"
#include "sip/EngineEvents.h"
#include "sip/EngineLog.h"
#include "ui/dialpad/DialPad.h"
#include "ui/shell/Desktop.h"

namespace tallux {

// Connects the headset to the program in both directions. Button presses arrive through the
// HeadsetActions methods and go on to the dial pad, the incoming calls or the call operations,
// while followMicrophoneMute sends the mute state back to the headset.
HeadsetButtons::HeadsetButtons(Desktop& desktop) : m_desktop(desktop) {
    headset().setActions(this);
    headset().setLog([](const QString& text) { logInfo("Hid", text); });
}

HeadsetButtons::~HeadsetButtons() {
    // The headset holds a plain pointer to this object, so it must be cleared before the object
    // goes.
    headset().setActions(nullptr);
    headset().setLog({});
}

void HeadsetButtons::dial() {
    if (DialPad* pad = dialPadOf(m_desktop))
        pad->dial();
}

void HeadsetButtons::answerFirstIncoming() {
    // Answering takes the front of the list and declining the back: with calls 3 and 5 listed, 3
    // is answered and 5 declined.
    if (!m_desktop.incomingCalls.isEmpty())
        postEngineEvent(new CallAnswerEvent({m_desktop.incomingCalls.first(), 0}));
}

void HeadsetButtons::declineLatestIncoming() {
    if (!m_desktop.incomingCalls.isEmpty())
        declineIncomingCall(m_desktop.incomingCalls.last());
}

void HeadsetButtons::hangupAll() {
    tallux::hangupAll(true);
}

void HeadsetButtons::redialLastCall() {
    // The qualifier is needed: without it the method would call itself without end.
    tallux::redialLastCall();
}

// As the dial pad's button: set to the other state, then clicked.
void HeadsetButtons::setMicrophoneMuted(bool muted) {
    m_desktop.levels.setMuteState(AudioDirection::Microphone, !muted);
    m_desktop.levels.clickMute(AudioDirection::Microphone);
}

void HeadsetButtons::followMicrophoneMute() {
    if (settingsStore().headsetSupport)
        headset().setMuteIndicator(m_desktop.levels.muted(AudioDirection::Microphone));
}

} // namespace tallux
