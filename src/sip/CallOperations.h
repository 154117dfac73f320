#pragma once
// Every operation on a call: placing, answering, declining and ending calls,
// hold and resume, the local conference, transfer and forwarding, and the
// call-duration limit. Window thread, except where noted.
#include <QString>

#include <pjsua-lib/pjsua.h>

namespace tallux {

struct CallData;

// Status codes of the stack's call-placing failures that have texts of their own.
inline constexpr int kStatusNotRunning = 171004;
inline constexpr int kStatusNoAccount = 171107;
inline constexpr int kStatusNoCredentials = 171108;
inline constexpr int kStatusAddressTooLong = 171043;
inline constexpr int kStatusNameNotResolved = 70018;

// The user text for a call-placing failure, and a message box with it.
QString callErrorText(int status);
void showCallError(int status);

bool placeCall(const QString& number, bool withVideo = false, const QString& name = {});
bool callFromTab(bool withVideo, CallData* data = nullptr);
int makeCall(const QString& number, bool withVideo, int* statusOut, CallData* data);
bool redialLastCall();
bool pickupCall(const QString& number);

// The handler of UM_CALL_ANSWER: a negative code refuses with that status.
void answerCall(int callId, int code);
bool autoAnswer(int callId, bool afterBeep);
bool answerRinging();
void declineCall(int callId, const QString& reason);
// The incoming-call window's Decline: refused busy, logged "Declined", and a
// re-sent INVITE of the same call is refused too.
void declineIncomingCall(int callId);
bool hangupCall(int callId);
void endCall(int callId);
bool hangupAll(bool keepHeld);
bool hangupIncoming();
void hangupOutgoing();
// Sound playback ended: a pending auto-answer goes on.
void onPlaybackDone();

// Any thread (the call state runs it on the stack thread).
void holdCall(const pjsua_call_info& info);
void resumeCall(const pjsua_call_info& info);
void toggleHold();

void mergeCall(int otherCallId);
void mergeAll();
// Any thread.
void joinConference(const pjsua_call_info& info);
void leaveConference(const pjsua_call_info& info, CallData* data, bool keepFlag);
void separateCall();
void separateAll();
void disconnectFromConference();

// Mode 0 blind, 1 attended, 2 invite to conference, 3 forward an incoming call.
bool transferCall(int mode, const QString& number, int callId);
// Transfer of the current call to another call (REFER with Replaces).
bool transferToCall(int callId, int otherCallId);

// The configured capture and playback devices on the stack.
void applySoundDevices();
// The dial pad's levels (0-100) on the sound device's slot of the bridge:
// what it plays (speaker) and what it hears (microphone).
void applyBridgeLevels(int speaker, int microphone);

// The call-duration limit. Any thread.
void armDurationTimer(CallData& data, int callId);
void cancelDurationTimer(CallData& data);

// The call of the call window's current tab, -1 when none.
int currentCallId();
// True when the call window holds a call other than a ringing incoming one.
bool callWindowHasActiveCall();
bool isRingingIncoming(const pjsua_call_info& info);

} // namespace tallux
