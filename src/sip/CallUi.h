// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the call handling asks of the windows and stores: the call window, the
// incoming-call windows, sounds, the headset, the dial pad, the call log and
// the contacts. The windows implement every method (a feature that is not
// built yet says so where it is implemented); integration tests record the
// calls. Before the windows exist a silent stand-in answers. Window thread only.
#include "app/CallType.h"
#include "sip/SipEventTexts.h"

#include <QString>

namespace tallux {

struct CallData;

// Sounds the call handling plays (files of the sounds folder).
inline const QString kRingbackSound = QStringLiteral("ringing.wav");
inline const QString kCallWaitingSound = QStringLiteral("ringing2.wav");
inline const QString kHangupSound = QStringLiteral("hangup.wav");

class CallUi {
public:
    virtual ~CallUi() = default;

    // The call window: its tabs changed (see callTabs()); show it, optionally in front.
    virtual void callTabsChanged() = 0;
    virtual void showCallWindow(bool foreground) = 0;
    virtual void closeTransferDialog() = 0;

    // Incoming-call windows.
    virtual void openIncomingWindow(int callId, const QString& name, const QString& number,
                                    bool video) = 0;
    virtual void closeIncomingWindow(int callId) = 0;
    virtual int incomingWindowCount() const = 0;

    // Sounds. With `once`, the end of the sound is reported with
    // UM_PLAYBACK_DONE (a pending auto-answer waits for it).
    virtual void playSound(const QString& file, bool once) = 0;
    virtual void stopSound() = 0;
    // Ring tone: the file, or the default ring tone when empty.
    virtual void startRingTone(const QString& file) = 0;
    virtual void stopRingTone() = 0;

    // The headset's lamps: the ring lamp as a call starts ringing; both
    // after every call state change (ringing: an incoming-call window is
    // open; in call: a call is in progress).
    virtual void setHeadsetRing(bool on) = 0;
    virtual void setHeadsetIndicators(bool ringing, bool inCall) = 0;

    // Recording of a call (automatic recording, conference members); false
    // when the recording could not start. The record of a call that just
    // ended is detached from it: stopping takes the record.
    virtual bool startRecording(int callId) = 0;
    virtual void stopRecording(CallData& call) = 0;

    // The main window.
    virtual void setMissedCallMark() = 0;
    virtual void switchToDialPad() = 0;
    virtual void refreshDialPad() = 0;
    virtual void bringMainWindowForward() = 0;
    virtual bool mainWindowIsForeground() const = 0;
    // The dial pad's microphone and speaker levels, applied to the bridge.
    virtual void applyAudioLevels() = 0;
    virtual void startLevelMeters() = 0;
    // Whether the user muted the speaker (received DTMF then plays no tone).
    virtual bool speakerMuted() const { return false; }
    // The voicemail box's last summary (an empty one: nothing known); also
    // after each change of the active account, which may change its
    // voicemail number.
    virtual void setMessageSummary(const MessageSummary&) {}
    virtual void openAccountDialog() = 0;

    // The call log and the contacts.
    virtual void recordCall(const QString& remoteUri, const QString& name, CallType type,
                            const QString& sipCallId) = 0;
    virtual void setCallDuration(int seconds, const QString& sipCallId) = 0;
    virtual void setCallInfo(const QString& text, const QString& sipCallId) = 0;
    // Both as a call ends (the call log may write them at once).
    virtual void setCallEnd(int seconds, const QString& text, const QString& sipCallId) {
        setCallDuration(seconds, sipCallId);
        setCallInfo(text, sipCallId);
    }
    // The name of the contact with this number, empty when none.
    virtual QString contactName(const QString& number) = 0;
};

// Installs the windows' side (nullptr: the silent stand-in). Window thread only.
void setCallUi(CallUi* ui);
CallUi& callUi();

} // namespace tallux
