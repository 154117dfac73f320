#include "ui/CallWindows.h"

#include "app/SettingsStore.h"
#include "data/CallLogWriter.h"
#include "data/ContactsStore.h"
#include "devices/BridgeLevels.h"
#include "devices/Headset.h"
#include "devices/SoundDevice.h"
#include "devices/Sounds.h"
#include "sip/CallEvents.h"
#include "sip/CallRecording.h"
#include "sip/EngineEvents.h"
#include "ui/Desktop.h"
#include "ui/DialPad.h"
#include "ui/MainWindow.h"
#include "ui/TestSeams.h"

namespace tallux {

namespace {
// The end of a sound that someone waits for (an auto-answer after its beep).
void postPlaybackDone() {
    postEngineEvent(new PlaybackDoneEvent);
}
} // namespace

void CallWindows::callTabsChanged() {
    // The call window comes with the call window issue; the tabs live in callTabs().
    // The dial pad's call buttons follow the current call.
    if (DialPad* pad = dialPadOf(m_desktop))
        pad->scheduleCallButtons();
}

void CallWindows::showCallWindow(bool) {
    // The call window comes with the call window issue.
}

void CallWindows::closeTransferDialog() {
    // The transfer dialog comes with the call window issue.
}

void CallWindows::openIncomingWindow(int callId, const QString& name, const QString&, bool) {
    if (!m_desktop.incomingCalls.contains(callId))
        m_desktop.incomingCalls << callId;
    appendTestRecord(QStringLiteral("incoming: ") + name);
}

void CallWindows::closeIncomingWindow(int callId) {
    m_desktop.incomingCalls.removeAll(callId);
}

int CallWindows::incomingWindowCount() const {
    return int(m_desktop.incomingCalls.size());
}

void CallWindows::playSound(const QString& file, bool once) {
    playSoundOnce(file, once ? std::function<void()>(postPlaybackDone) : nullptr);
}

void CallWindows::stopSound() {
    tallux::stopSound();
}

void CallWindows::startRingTone(const QString& file) {
    playRingTone(file);
}

void CallWindows::stopRingTone() {
    tallux::stopRingTone();
}

void CallWindows::setHeadsetRing(bool on) {
    headset().setRing(on);
}

void CallWindows::setHeadsetIndicators(bool ringing, bool inCall) {
    headset().setCallIndicators(ringing, inCall);
}

void CallWindows::startRecording(int callId) {
    startCallRecording(callId);
}

void CallWindows::stopRecording(CallData& call) {
    stopCallRecording(call, false);
}

void CallWindows::setMissedCallMark() {
    if (m_desktop.window)
        m_desktop.window->setMissedCalls(true);
}

void CallWindows::switchToDialPad() {
    if (m_desktop.window)
        m_desktop.window->selectTab(MainWindow::PhoneTab);
}

void CallWindows::refreshDialPad() {
    if (DialPad* pad = dialPadOf(m_desktop))
        pad->refresh();
}

void CallWindows::bringMainWindowForward() {
    m_desktop.raiseWindow();
}

bool CallWindows::mainWindowIsForeground() const {
    return m_desktop.window && m_desktop.window->isActiveWindow();
}

void CallWindows::applyAudioLevels() {
    const DialPadLevels& levels = m_desktop.levels;
    const SettingsStore& store = settingsStore();
    applyBridgeLevels(levels.effectiveLevel(AudioDirection::Speaker),
                      levels.level(AudioDirection::Microphone),
                      levels.muted(AudioDirection::Microphone),
                      {store.micAmplification, store.swLevelAdjustment});
}

void CallWindows::startLevelMeters() {
    if (DialPad* pad = dialPadOf(m_desktop))
        pad->startLevelMeters();
}

void CallWindows::openAccountDialog() {
    if (m_desktop.window)
        m_desktop.window->runCommand(kCommandEditAccountFirst);
}

// A failed write is told once, without waiting: the call goes on.
void CallWindows::recordCall(const QString& remoteUri, const QString& name, CallType type,
                             const QString& sipCallId) {
    tellFailure(tallux::recordCall(remoteUri, name, type, sipCallId));
}

void CallWindows::setCallDuration(int seconds, const QString& sipCallId) {
    tellFailure(tallux::setCallDuration(seconds, sipCallId));
}

void CallWindows::setCallInfo(const QString& text, const QString& sipCallId) {
    tellFailure(tallux::setCallInfo(text, sipCallId));
}

void CallWindows::tellFailure(const QString& failure) {
    if (!failure.isEmpty())
        m_desktop.tellWithoutWaiting(QMessageBox::Warning, failure);
}

QString CallWindows::contactName(const QString& number) {
    return m_desktop.contacts ? m_desktop.contacts->findContactNameByNumber(number) : QString();
}

} // namespace tallux
