// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// "Save diagnostics...": what support needs when a call fails at a desk, in
// one .zip: the program's and the stack's versions, the system and desktop,
// the sound devices as the stack lists them, the settings without their
// secrets, the end of the SIP log, the last crash report and the newest call
// log rows without names. Window thread only.
#include <QString>

class QWidget;

namespace tallux {

struct Desktop;

// Writes the bundle to `path`; a progress dialog over `parent` shows when it
// takes longer than half a second. False with `error` set when it fails.
bool saveDiagnostics(Desktop& desktop, const QString& path, QWidget* parent, QString& error);

} // namespace tallux
