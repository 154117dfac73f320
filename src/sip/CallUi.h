#pragma once
// What the call handling asks of the windows and stores: the call window, the
// incoming-call windows, sounds, the headset, the dial pad, the call log and
// the contacts. The main window implements it; integration tests record the
// calls. Every method has a harmless default. Window thread only.
#include <QString>

namespace tallux {

// Sounds the call handling plays (files of the sounds folder).
inline const QString kRingbackSound = QStringLiteral("ringing.wav");
inline const QString kCallWaitingSound = QStringLiteral("ringing2.wav");
inline const QString kHangupSound = QStringLiteral("hangup.wav");

class CallUi {
public:
    virtual ~CallUi() = default;

    // The call window: its tabs changed (see callTabs()); show it, optionally in front.
    virtual void callTabsChanged() {}
    virtual void showCallWindow(bool foreground) { (void)foreground; }
    virtual void closeTransferDialog() {}

    // Incoming-call windows.
    virtual void openIncomingWindow(int callId, const QString& name, const QString& number,
                                    bool video) {
        (void)callId, (void)name, (void)number, (void)video;
    }
    virtual void closeIncomingWindow(int callId) { (void)callId; }
    virtual int incomingWindowCount() const { return 0; }

    // Sounds. With `once`, the end of the sound is reported with
    // UM_PLAYBACK_DONE (a pending auto-answer waits for it); until sounds
    // exist the default reports it at once.
    virtual void playSound(const QString& file, bool once);
    virtual void stopSound() {}
    // Ring tone: the file, or the default ring tone when empty.
    virtual void startRingTone(const QString& file) { (void)file; }
    virtual void stopRingTone() {}

    virtual void setHeadsetRing(bool on) { (void)on; }
    virtual void setHeadsetOffHook(bool on) { (void)on; }

    // Recording of a call (automatic recording, conference members).
    virtual void startRecording(int callId) { (void)callId; }
    virtual void stopRecording(int callId) { (void)callId; }

    // The main window.
    virtual void setMissedCallMark() {}
    virtual void switchToDialPad() {}
    virtual void refreshDialPad() {}
    virtual void bringMainWindowForward() {}
    virtual bool mainWindowIsForeground() const { return true; }
    // The dial pad's microphone and speaker levels, applied to the bridge.
    virtual void applyAudioLevels() {}
    virtual void startLevelMeters() {}
    virtual void openAccountDialog() {}

    // The call log and the contacts.
    virtual void recordCall(const QString& remoteUri, const QString& name, int type,
                            const QString& sipCallId) {
        (void)remoteUri, (void)name, (void)type, (void)sipCallId;
    }
    virtual void setCallDuration(int seconds, const QString& sipCallId) {
        (void)seconds, (void)sipCallId;
    }
    virtual void setCallInfo(const QString& text, const QString& sipCallId) {
        (void)text, (void)sipCallId;
    }
    // The name of the contact with this number, empty when none.
    virtual QString contactName(const QString& number) { return (void)number, QString(); }
};

// Call-log types.
enum CallLogType : int {
    LogOutgoing = 0,
    LogIncoming = 1,
    LogMissed = 2,
    LogAnsweredElsewhere = 3
};

// Installs the windows' side (nullptr: the silent default). Window thread only.
void setCallUi(CallUi* ui);
CallUi& callUi();

} // namespace tallux
