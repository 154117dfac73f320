// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// DTMF: digits sent to a call in the configured method (RFC 2833 events,
// SIP INFO or tones in the audio), tones played to the user, and the digits
// dialled after a comma that are sent once the call is connected.
// Window thread only.
#include <QString>

namespace tallux {

struct CallData;

// Sends digits to a call (-1: only plays them locally when localDTMF is on).
// Unless silent, the user hears them as well.
void sendDtmf(const QString& digits, int callId, bool silent);
// Plays at most 16 digits on the call's tone generator (-1: the shared one);
// `toCall` sends them into the call's audio as well.
void playTones(int callId, const QString& digits, bool toCall);
// One INFO request per digit, "application/dtmf-relay"; stops at the first failure.
void sendDtmfInfo(int callId, const QString& digits);

// The queued digits of a confirmed call start 1 s later.
void startDtmfQueue(int callId);
// Ends the call's tone generator (the call ended or its media went away).
void destroyToneGenerator(CallData& call);
// The call's tones no longer go into its recording (the recording stops).
void disconnectTonesFromRecorder(CallData& call);
// Stops every tone and queue timer (the engine stops).
void stopAllTones();

} // namespace tallux
