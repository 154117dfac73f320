// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Hold and resume. Resuming a call puts the other confirmed calls on hold,
// unless automatic conference keeps them together, and brings back the
// other members of its conference.
#include <pjsua-lib/pjsua.h>

namespace tallux {

// Any thread: the call-state callback resumes calls as they connect, so
// these read only the stack and the call records (each locked on its own,
// never across a stack call) and the settings that change only while the
// engine is stopped (`singleMode`, `AC`).
void holdCall(const pjsua_call_info& info);
void resumeCall(const pjsua_call_info& info);
// The current call: held when active, resumed when held. Window thread.
void toggleHold();

} // namespace tallux
