// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/CallWindows.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "data/CallLogWriter.h"
#include "data/ContactsStore.h"
#include "devices/BridgeLevels.h"
#include "devices/Headset.h"
#include "devices/SoundDevice.h"
#include "devices/Sounds.h"
#include "sip/Accounts.h"
#include "sip/CallEvents.h"
#include "sip/CallRecording.h"
#include "sip/EngineEvents.h"
#include "sip/StatusIcons.h"
#include "ui/calls/CallWindow.h"
#include "ui/calls/IncomingCallWindow.h"
#include "ui/calls/TransferDialog.h"
#include "ui/controls/WindowSystem.h"
#include "ui/dialpad/DialPad.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Desktop.h"
#include "ui/shell/TestSeams.h"

namespace tallux {

namespace {
// The end of a sound that someone waits for (an auto-answer after its beep).
void postPlaybackDone() {
    postEngineEvent(new PlaybackDoneEvent);
}
} // namespace

void CallWindows::createWindows() {
    if (!m_desktop.callWindow)
        m_desktop.callWindow = new CallWindow(m_desktop);
}

void CallWindows::destroyWindows(bool now) {
    tallux::closeTransferDialog(m_desktop);
    m_desktop.incomingCalls.clear();
    QList<QPointer<QWidget>> windows;
    for (const QPointer<IncomingCallWindow>& window : std::as_const(m_desktop.incomingWindows))
        windows << window.data();
    windows << m_desktop.callWindow.data();
    for (const QPointer<QWidget>& window : std::as_const(windows)) {
        if (!window)
            continue;
        if (now) {
            delete window.data();
        } else {
            window->hide();
            window->deleteLater(); // a window that outlives the event loop goes at once below
        }
    }
    if (now)
        m_desktop.incomingWindows.clear();
}

void CallWindows::callTabsChanged() {
    if (m_desktop.callWindow)
        m_desktop.callWindow->scheduleRefresh();
    // The dial pad's call buttons follow the current call.
    if (DialPad* pad = dialPadOf(m_desktop))
        pad->scheduleCallButtons();
}

void CallWindows::showCallWindow(bool foreground) {
    if (m_desktop.callWindow)
        m_desktop.callWindow->showWindow(foreground);
}

void CallWindows::closeTransferDialog() {
    closeTransferDialogOfCurrentCall(m_desktop);
}

void CallWindows::openIncomingWindow(int callId, const QString& name, const QString& number, bool) {
    openIncomingCallWindow(m_desktop, callId, name, number);
    appendTestRecord(QStringLiteral("incoming: ") + name);
    // The compositor may leave the window behind others: a notification
    // announces the call where the window cannot come forward.
    if (onWayland() && m_desktop.window)
        m_desktop.window->showNotification(
            translate(QStringLiteral("Incoming Call")),
            name == number || number.isEmpty() ? name : name + u'\n' + number);
}

void CallWindows::closeIncomingWindow(int callId) {
    if (!closeIncomingCallWindow(m_desktop, callId))
        return;
    closeForwardDialog(m_desktop, callId);
    // The line shows the account's state again, unless a call is connected.
    setStatus({}, kIconNeutral, false);
    if (m_desktop.incomingCalls.isEmpty())
        stopRingTone();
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

bool CallWindows::startRecording(int callId) {
    return startCallRecording(callId);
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

bool CallWindows::speakerMuted() const {
    return m_desktop.levels.muted(AudioDirection::Speaker);
}

void CallWindows::setMessageSummary(const MessageSummary& summary) {
    const MessageSummary before = std::exchange(m_desktop.messages, summary);
    if (DialPad* pad = dialPadOf(m_desktop))
        pad->showVoicemail(summary);
    if (!m_desktop.window)
        return;
    m_desktop.window->updateTrayAndCallLogTab();
    if (newMessagesRose(before, summary))
        m_desktop.window->showNotification(translate(QStringLiteral("Voicemail")),
                                           messageSummaryText(summary));
}

void CallWindows::startLevelMeters() {
    if (DialPad* pad = dialPadOf(m_desktop))
        pad->startLevelMeters();
}

void CallWindows::openAccountDialog() {
    if (m_desktop.window)
        m_desktop.window->openAccountDialog(false);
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

void CallWindows::setCallEnd(int seconds, const QString& text, const QString& sipCallId) {
    tellFailure(tallux::setCallEnd(seconds, text, sipCallId));
}

void CallWindows::tellFailure(const QString& failure) {
    if (!failure.isEmpty())
        m_desktop.tellWithoutWaiting(QMessageBox::Warning, failure);
}

QString CallWindows::contactName(const QString& number) {
    return m_desktop.contacts ? m_desktop.contacts->findContactNameByNumber(number) : QString();
}

} // namespace tallux
