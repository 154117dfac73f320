// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The call handling's view of the windows and stores (CallUi): the call
// window, the incoming-call windows, sounds, the headset, the dial pad, the
// call log and the contacts. Window thread only.
#include "sip/CallUi.h"

namespace tallux {

struct Desktop;

class CallWindows final : public CallUi {
public:
    explicit CallWindows(Desktop& desktop) : m_desktop(desktop) {}

    // The call window, hidden, once the main window is placed.
    void createWindows();
    // The call window and the incoming-call windows go: at once, or when
    // control returns to the event loop (at once later if it never does).
    void destroyWindows(bool now);

    void callTabsChanged() override;
    void showCallWindow(bool foreground) override;
    void closeTransferDialog() override;
    void openIncomingWindow(int callId, const QString& name, const QString& number,
                            bool video) override;
    void closeIncomingWindow(int callId) override;
    int incomingWindowCount() const override;
    void playSound(const QString& file, bool once) override;
    void stopSound() override;
    void startRingTone(const QString& file) override;
    void stopRingTone() override;
    void setHeadsetRing(bool on) override;
    void setHeadsetIndicators(bool ringing, bool inCall) override;
    bool startRecording(int callId) override;
    void stopRecording(CallData& call) override;
    void setMissedCallMark() override;
    void switchToDialPad() override;
    void refreshDialPad() override;
    void bringMainWindowForward() override;
    bool mainWindowIsForeground() const override;
    void applyAudioLevels() override;
    bool speakerMuted() const override;
    void setMessageSummary(const MessageSummary& summary) override;
    void startLevelMeters() override;
    void openAccountDialog() override;
    void recordCall(const QString& remoteUri, const QString& name, CallType type,
                    const QString& sipCallId) override;
    void setCallDuration(int seconds, const QString& sipCallId) override;
    void setCallInfo(const QString& text, const QString& sipCallId) override;
    void setCallEnd(int seconds, const QString& text, const QString& sipCallId) override;
    QString contactName(const QString& number) override;

private:
    void tellFailure(const QString& failure);

    Desktop& m_desktop;
};

} // namespace tallux
