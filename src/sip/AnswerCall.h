// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Answering incoming calls: by the user, automatically (with its rules and
// the answer beep), and the first ringing one (a key, the command line, a
// headset). Window thread only.

namespace tallux {

// The handler of UM_CALL_ANSWER: a negative code refuses with that status.
void answerCall(int callId, int code);
// Applies the auto-answer rule of the other calls and the answer beep, then
// posts UM_CALL_ANSWER; false when the call is not answered.
bool autoAnswer(int callId, bool afterBeep);
// Posts UM_CALL_ANSWER for the first ringing incoming call; false when none rings.
bool answerRinging();
// Sound playback ended: a pending auto-answer goes on.
void onPlaybackDone();

} // namespace tallux
