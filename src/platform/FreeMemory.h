// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Gives memory the program freed back to the system. The C library keeps
// what was freed for later use; after a burst (a peer flooding a call with
// requests, each kept by the stack for half a minute) that can be hundreds
// of megabytes the program no longer uses. Any thread; it takes a few
// milliseconds, so it is not for a hot path.
namespace tallux {

void returnFreedMemory();

} // namespace tallux
