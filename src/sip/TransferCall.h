// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Handing calls on: blind and attended transfer of the current call,
// inviting a number into its conference, forwarding a ringing incoming call
// (302), and transfer to another call (REFER with Replaces). Window thread.
#include <QString>

namespace tallux {

// The transfer dialog's modes, in its order.
enum class TransferMode { Blind = 0, Attended = 1, InviteToConference = 2, Forward = 3 };

// Blind: the feature code as DTMF when one is set, else REFER to the number.
bool blindTransfer(const QString& number);
// Attended: the feature code as DTMF when one is set, else a consultation
// call to the number (the user completes the transfer from the call window).
bool attendedTransfer(const QString& number);
// A new call to the number that joins the current call's conference.
bool inviteToConference(const QString& number);
// Answers the ringing call with 302 to the number (empty: `forwardingNumber`).
bool forwardCall(int callId, const QString& number);

// The dialog's choice: one of the above. Blind, attended and invite act on
// the current call; forward on `callId`.
bool transferCall(TransferMode mode, const QString& number, int callId);
// The current call transferred to another call of ours.
bool transferToCall(int callId, int otherCallId);

} // namespace tallux
