#include "ui/CallWindows.h"

#include "data/CallLogWriter.h"
#include "data/ContactsStore.h"
#include "devices/Headset.h"
#include "devices/SoundDevice.h"
#include "sip/Accounts.h"
#include "sip/CallEvents.h"
#include "sip/EngineEvents.h"
#include "sip/StatusIcons.h"
#include "ui/CallWindow.h"
#include "ui/Desktop.h"
#include "ui/IncomingCallWindow.h"
#include "ui/MainWindow.h"
#include "ui/TestSeams.h"
#include "ui/TransferDialog.h"

namespace tallux {

// A repeated call keeps the window that is there. The window gets no parent, so destroyWindows has
// to delete it.
void CallWindows::createWindows() {
    if (!m_desktop.callWindow)
        m_desktop.callWindow = new CallWindow(m_desktop);
}

void CallWindows::destroyWindows(bool now) {
    // The qualified name is needed: inside the class the plain name finds the member, which takes
    // no argument.
    tallux::closeTransferDialog(m_desktop);
    // Cleared before the windows go, so incomingWindowCount gives 0 from here on, even while
    // windows still wait for their deletion.
    m_desktop.incomingCalls.clear();
    // A separate list of guarded pointers: it stays valid if the desktop's list changes during the
    // loop, and a window that is already gone reads as null and is skipped.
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
    // The deferred way keeps the list, so a later call with `now` still finds windows whose
    // deleteLater never ran.
    if (now)
        m_desktop.incomingWindows.clear();
}

void CallWindows::callTabsChanged() {
    if (m_desktop.callWindow)
        m_desktop.callWindow->refresh();
}

void CallWindows::showCallWindow(bool foreground) {
    if (m_desktop.callWindow)
        m_desktop.callWindow->showWindow(foreground);
}

void CallWindows::closeTransferDialog() {
    closeTransferDialogOfCurrentCall(m_desktop);
}

// The video flag is not used; the window opens the same way with or without it.
void CallWindows::openIncomingWindow(int callId, const QString& name, const QString& number, bool) {
    openIncomingCallWindow(m_desktop, callId, name, number);
    appendTestRecord(QStringLiteral("incoming: ") + name);
}

void CallWindows::closeIncomingWindow(int callId) {
    // When no window was closed for this call, the status line and the ring tone are left alone.
    if (!closeIncomingCallWindow(m_desktop, callId))
        return;
    closeForwardDialog(m_desktop, callId);
    // The line shows the account's state again, unless a call is connected.
    setStatus({}, kIconNeutral, false);
    // The tone is shared by all waiting calls: with two of them, closing one keeps it ringing
    // until the other is gone too.
    if (m_desktop.incomingCalls.isEmpty())
        stopRingTone();
}

// Counts the waiting calls, not the window objects, which can outlive them for a while.
int CallWindows::incomingWindowCount() const {
    return int(m_desktop.incomingCalls.size());
}

void CallWindows::playSound(const QString&, bool once) {
    // Sounds come with the sound devices; a sound played once ends at once,
    // so an auto-answer waiting for its beep goes on.
    if (once)
        postEngineEvent(new PlaybackDoneEvent);
}

void CallWindows::stopSound() {
    // Sounds come with the sound devices.
}

void CallWindows::startRingTone(const QString&) {
    // The ring tone comes with the sound devices.
}

void CallWindows::stopRingTone() {
    // The ring tone comes with the sound devices.
}

void CallWindows::setHeadsetRing(bool on) {
    headset().setRing(on);
}

void CallWindows::setHeadsetIndicators(bool ringing, bool inCall) {
    headset().setCallIndicators(ringing, inCall);
}

void CallWindows::startRecording(int) {
    // Recording comes with the sound devices.
}

void CallWindows::stopRecording(int) {
    // Recording comes with the sound devices.
}

void CallWindows::setMissedCallMark() {
    if (m_desktop.window)
        m_desktop.window->setMissedCalls(true);
}

void CallWindows::switchToDialPad() {
    // The dial pad comes with its own issue.
}

void CallWindows::refreshDialPad() {
    // The dial pad comes with its own issue.
}

void CallWindows::bringMainWindowForward() {
    m_desktop.raiseWindow();
}

// False also while another window of the program, such as the call window, is the active one.
bool CallWindows::mainWindowIsForeground() const {
    return m_desktop.window && m_desktop.window->isActiveWindow();
}

void CallWindows::applyAudioLevels() {
    applyBridgeLevels(m_desktop.levels.effectiveLevel(AudioDirection::Speaker),
                      m_desktop.levels.effectiveLevel(AudioDirection::Microphone));
}

void CallWindows::startLevelMeters() {
    // The level meters come with the dial pad.
}

void CallWindows::openAccountDialog() {
    if (m_desktop.window)
        m_desktop.window->runCommand(kCommandEditAccountFirst);
}

// A failed write is told once, without waiting: the call goes on.
void CallWindows::recordCall(const QString& remoteUri, const QString& name, CallType type,
                             const QString& sipCallId) {
    // The call log functions return a failure text, which tellFailure shows unless it is empty.
    // The namespace is needed here as well, since the member has the same name.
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

// Without a contacts store the answer is an empty name.
QString CallWindows::contactName(const QString& number) {
    return m_desktop.contacts ? m_desktop.contacts->findContactNameByNumber(number) : QString();
}

} // namespace tallux
