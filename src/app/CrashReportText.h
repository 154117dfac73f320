// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text of a crash report, and what follows it (start again or tell),
// from what was prepared at start and the fault's facts. writeCrashReport
// and the two functions after it run inside the signal handler and are
// async-signal-safe.
#include "platform/CrashHandler.h"
#include "platform/CrashText.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tallux {

class SettingsStore;

// Everything the report needs but the fault.
struct CrashReportSetup {
    std::string reportPath;
    std::string exePath;
    std::string logPath;
    const bool* logEnabled = nullptr; // read at the fault: the setting may change
    // From "Wine version" to "Version", CR LF after each.
    std::string fixedLines;
    std::int64_t startTime = 0;
    const std::atomic<bool>* engineStarted = nullptr;
    int (*stackState)() = nullptr;
    LocalTimeTable zone;
};

// Not in a signal handler.
CrashReportSetup prepareCrashReport(const SettingsStore& store);

// The whole report into `fd`, the stack's log appended when it is on.
void writeCrashReport(int fd, const CrashReportSetup& setup, const CrashFacts& facts);
// Whether the program starts again (else the message is shown).
bool restartsAfterCrash(const CrashReportSetup& setup, const CrashFacts& facts);
// The message's tracking info: the fault's local time as YYYYMMDDhhmmss and "N".
void appendTrackingInfo(FixedText& text, const CrashReportSetup& setup, const CrashFacts& facts);

} // namespace tallux
