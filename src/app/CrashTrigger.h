// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Test builds only: makes the real program fault at a chosen moment, so that
// tests see the crash handler's work on the real executable. The variable
//   TALLUX_TEST_CRASH=<moment>,<seconds>,<fault>
// names the moment, "start" (right after the crash handler is installed,
// before any window or the engine; the wait blocks) or "running" (that many
// seconds after the event loop began), and the fault: segv, stack (a stack
// overflow), bus, fpe, ill or abort. The variable is taken out of the environment when it is read,
// so the program started after the crash does not fault again. Builds
// without tests leave this out. Window thread only.

namespace tallux {

enum class CrashMoment { Start, Running };

void crashIfTestAsks(CrashMoment moment);

} // namespace tallux
