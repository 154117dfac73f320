// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallUi.h"

#include "sip/CallEvents.h"
#include "sip/EngineEvents.h"

namespace tallux {

namespace {

// Before the windows exist and after they are gone: nothing is shown, and a
// sound played once ends at once, so nothing waits for it.
class SilentCallUi final : public CallUi {
public:
    void callTabsChanged() override {}
    void showCallWindow(bool) override {}
    void closeTransferDialog() override {}
    void openIncomingWindow(int, const QString&, const QString&, bool) override {}
    void closeIncomingWindow(int) override {}
    int incomingWindowCount() const override { return 0; }
    // The end is posted as an event and not handled inside this call, so a caller waiting for
    // PlaybackDoneEvent gets it the same way as after a real sound. A repeated sound (once is
    // false) reports no end.
    void playSound(const QString&, bool once) override {
        if (once)
            postEngineEvent(new PlaybackDoneEvent);
    }
    void stopSound() override {}
    void startRingTone(const QString&) override {}
    void stopRingTone() override {}
    void setHeadsetRing(bool) override {}
    void setHeadsetIndicators(bool, bool) override {}
    // Success, so the caller takes no failure path only because there is no window yet.
    bool startRecording(int) override { return true; }
    void stopRecording(CallData&) override {}
    void setMissedCallMark() override {}
    void switchToDialPad() override {}
    void refreshDialPad() override {}
    void bringMainWindowForward() override {}
    bool mainWindowIsForeground() const override { return true; }
    void applyAudioLevels() override {}
    void startLevelMeters() override {}
    void openAccountDialog() override {}
    void recordCall(const QString&, const QString&, CallType, const QString&) override {}
    void setCallDuration(int, const QString&) override {}
    void setCallInfo(const QString&, const QString&) override {}
    QString contactName(const QString&) override { return {}; }
};

SilentCallUi g_silent;
// Never null: it starts at the silent object, and setCallUi() puts that back when given nullptr.
CallUi* g_ui = &g_silent;

} // namespace

// The object is not owned here. Whoever installs one must call this with nullptr before destroying
// it, or callUi() returns a dangling reference.
void setCallUi(CallUi* ui) {
    g_ui = ui ? ui : &g_silent;
}

CallUi& callUi() {
    return *g_ui;
}

} // namespace tallux
