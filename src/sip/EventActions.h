// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which action runs on which event: the programs of the "cmd..." settings on
// call events, and the three shortcut actions. The call handling and the
// shortcuts call these; they fill CallFacts from their own records.
#include "app/Address.h"
#include "app/SettingsStore.h"
#include "sip/Placeholders.h"

#include <QString>

namespace tallux {

// Runs a command text (see splitCommandLine) with `parameter` (trimmed, when
// not empty) as its last argument; unless `noWait`, waits for it at most
// 10 s (runProgram). A command that cannot be split shows "Wrong command: "
// and the command; a program that cannot start is not reported. Returns
// whether the program started. Any thread.
bool runCommand(const QString& command, const QString& parameter, bool noWait);

// A value a peer chose (its user part, name or host) as a program's
// argument: without leading dashes, so that it can never be an option.
QString withoutLeadingDashes(const QString& peerValue);

// Call events. Each runs its setting's program only when the setting is not
// empty, with the remote party's user part (without leading dashes) as the
// parameter, and waits up to 10 s for it to end (runCommand).

// A new incoming call passed the refusal rules: `command` (the setting
// "cmdIncomingCall", as the stack's copy of the settings holds it), not
// waited for. Stack thread.
void runIncomingCallCommand(const QString& callerUser, const QString& command);
// An incoming call starts ringing: "cmdCallRing".
void runCallRingCommand(const QString& callerUser, const SettingsStore& store = settingsStore());
// An outgoing call reaches CALLING: "cmdOutgoingCall", with the call
// placeholders of the callee and the call expanded first.
void runOutgoingCallCommand(const ParsedUri& callee, const CallFacts& call,
                            const SettingsStore& store = settingsStore());
// A call is CONFIRMED: for an incoming one "cmdCallAnswer", then, when it
// offers video, "cmdCallAnswerVideo"; then for every call "cmdCallStart".
void runCallConfirmedCommands(const QString& remoteUser, bool incoming, bool offersVideo,
                              const SettingsStore& store = settingsStore());
// A call ended: "cmdCallBusy" for the final status 486, 600 or 603,
// "cmdCallEnd" for any other end.
void runCallEndedCommand(const QString& remoteUser, int lastStatus,
                         const SettingsStore& store = settingsStore());

// Shortcut actions, with the shortcut's text and the current call's remote
// party (null when there is no current call). Window thread.

// "runBatch": the text as a command, with the remote user part ("-" without
// a call) as parameter, not waited for.
void runBatchAction(const QString& text, const ParsedUri* currentRemote);
// The text with the general, then the call placeholders expanded.
QString expandActionUrl(const QString& text, const ParsedUri* currentRemote,
                        const SettingsStore& store = settingsStore());
// "callURL": a GET of the expanded text; its answer is ignored.
void callUrlAction(const QString& text, const ParsedUri* currentRemote,
                   const SettingsStore& store = settingsStore());
// "popURL": the expanded text opened in the default browser.
void popUrlAction(const QString& text, const ParsedUri* currentRemote,
                  const SettingsStore& store = settingsStore());

} // namespace tallux
