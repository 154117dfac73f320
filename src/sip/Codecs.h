// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The stack's audio codecs: which ones this build has, and the order and
// on/off state the engine gives them. Window thread only.
#include <QString>
#include <QStringList>

namespace tallux {

// The ids of every audio codec the stack has ("opus/48000/2", "G722/16000/1",
// "PCMA/8000/1"...), in the stack's order. Asked of the stack once; before
// the first engine start it is asked of a media endpoint of its own, so
// this must not run while the stack is being created.
const QStringList& stackCodecIds();

// The codec list the engine runs with: `audioCodecs`, or the default list
// when that names no codec the stack has.
QString engineCodecList();

// Gives the ids of engineCodecList() priorities from 128 down, in order (an
// unknown id still takes its value) and disables every other codec. Engine
// running.
void applyCodecPriorities();

} // namespace tallux
