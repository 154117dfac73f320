// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The stack's event thread sleeps until a socket or one of the stack's own
// timers wakes it; a timer that a stack call on the window thread arms (the
// sound device's close after a second of idleness) is seen only when the
// thread wakes. The engine installs its wake-up here; sounds and recordings
// use it after they change the conference bridge. Any thread.

namespace tallux {

void setStackWake(void (*wake)());
void wakeStack();

} // namespace tallux
