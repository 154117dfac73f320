// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Crash reports. After a fatal fault the text report goes into the local
// data folder ("crash-dump_3.22.5.4.txt", overwritten by the next crash);
// then, when the engine ran and at least 11 seconds have passed since start,
// the program starts again, else a new process of the program shows the
// message (the crashed one can no longer show a window safely). Installed
// right after the settings store is loaded. Window thread only.
#include <QString>

#include <atomic>
#include <optional>
#include <string_view>

namespace tallux {

class SettingsStore;

// The four-part file version in the report's name and its "Version" line.
inline constexpr std::string_view kFileVersion = "3.22.5.4";
static_assert(kFileVersion.starts_with(TALLUX_VERSION "."));
inline constexpr int kRestartAfterSeconds = 11;

// The command tail that starts the program only to show the crash message,
// followed by the tracking info.
inline constexpr const char* kCrashMessageCommand = "/crashmessage";

// What the report reads about the engine at the fault: whether it runs and
// the stack's state number (0 null ... 4 running, 5 closing). Set before
// installCrashReports; `stackState` must be async-signal-safe.
void setCrashEngineProbe(const std::atomic<bool>* engineStarted, int (*stackState)());

// Prepares the report's paths and fixed lines from the loaded store and
// installs the handler. False when the handler could not be installed.
bool installCrashReports(const SettingsStore& store);

// The report of the store's local data folder.
QString crashReportPath(const SettingsStore& store);

// The message to show when `commandTail` is the crash message command
// (translated); nullopt for any other command tail.
std::optional<QString> crashMessageFor(const QString& commandTail);

} // namespace tallux
