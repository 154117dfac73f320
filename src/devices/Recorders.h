// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Call recordings: each recorder is a file written from a slot of the
// stack's conference bridge (what is connected to the slot is recorded).
// WAV files go through the stack's WAV writer, MP3 files through our writer
// on LAME (Mp3Writer.h). Recorder numbers are ours, for both kinds.
//
// Threads: recorders are made and destroyed on the window thread;
// recorderSlot may be asked from any thread (the stack's callbacks connect
// a call's audio to its recorder).
#include "devices/Mp3Writer.h"

#include <QString>

#include <pjsua-lib/pjsua.h>

namespace tallux {

enum class RecordingFormat { Wav, Mp3 };

// "wav" gives WAV; any other setting MP3.
RecordingFormat recordingFormatOf(const QString& setting);
QString recordingExtension(RecordingFormat format);

// A recorder writing this file (the folder must exist), open to its owner
// alone; -1 when it cannot be made, and then no file is left behind.
int createRecorder(const QString& path, RecordingFormat format);
// Its slot on the bridge, PJSUA_INVALID_ID when there is no such recorder.
pjsua_conf_port_id recorderSlot(int recorder);
// Closes the file and frees the slot.
void destroyRecorder(int recorder);
// The engine stops: every file is closed.
void destroyAllRecorders();

// The encoder behind MP3 recordings; an empty factory restores LAME.
void setMp3EncoderFactory(Mp3EncoderFactory factory);

} // namespace tallux
