// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Calls whose account hides the caller ID "hard" send every request of their
// dialog with the anonymous From. The stack of this build cannot set a call's
// From up front, so a module rewrites the requests as they leave.
#include <QString>

#include <pjsua-lib/pjsua.h>

namespace tallux {

// The header that marks an INVITE as anonymous; it never leaves the program.
inline constexpr const char* kAnonymousMarker = "X-Tallux-Anonymous";

// Registers the module on the running stack (engine start).
void installAnonymousFrom();
// Forgets the dialogs (engine stop).
void resetAnonymousFrom();
// Forgets one dialog by its SIP Call-ID (its call ended). Any thread.
void forgetAnonymousDialog(const QString& sipCallId);
// The dialogs still sent with the anonymous From. Any thread.
int anonymousDialogCount();

} // namespace tallux
