// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Recording calls: what the peer says and what the microphone hears, into a
// file of the recording folder named by the call (RecordingName.h). The
// members of a conference share one recorder and one file; while a
// recorded call is held the recording holds silence (the media state does
// that). Window thread only.

namespace tallux {

struct CallData;

// Starts recording the call: nothing when it records already or has no
// audio on the bridge. A conference member joins the recorder another member
// has. When the file cannot be made the call stays unrecorded.
// False only when a recording was to start and could not (its file could
// not be made); reportRecordingFailure then tells the user.
bool startCallRecording(int callId);
// The call's tab and the status line say that its recording did not start.
void reportRecordingFailure(int callId);
// Stops recording the call of this record (attached to its call, or the
// record of a call that just ended). A recorder that other members of its
// conference share goes on for them, unless `stopShared` stops it for all.
void stopCallRecording(CallData& call, bool stopShared);

} // namespace tallux
