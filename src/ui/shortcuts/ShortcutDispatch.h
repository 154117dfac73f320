// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a shortcut button does when clicked: call (or pick up the ringing
// call its busy lamp shows), DTMF, transfer, attended transfer, conference,
// the combined "call when idle" kinds, a command, a URL called or opened.
// Window thread only.
namespace tallux {

struct Desktop;
struct Shortcut;

// With `useSecond` and a second number, the action takes the second number.
void runShortcut(Desktop& desktop, const Shortcut& shortcut, bool useSecond);

} // namespace tallux
