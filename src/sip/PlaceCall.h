// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Placing calls: from a number (the dial pad, contacts, the call log, the
// command line, shortcuts), from the call window's current tab, again (the
// last number) and as a call pickup; and the texts of placing failures.
// Window thread only.
#include <QString>

namespace tallux {

struct CallData;
struct DialogEntry;

// Status codes of the stack's call-placing failures that have texts of their own.
inline constexpr int kStatusNotRunning = 171004;
inline constexpr int kStatusNoAccount = 171107;
inline constexpr int kStatusNoCredentials = 171108;
inline constexpr int kStatusAddressTooLong = 171043;
inline constexpr int kStatusNameNotResolved = 70018;

// The user text for a call-placing failure, and a message box with it.
QString callErrorText(int status);
void showCallError(int status);

// `replaces`: the INVITE's Replaces header (a pickup of a ringing call).
bool placeCall(const QString& number, bool withVideo = false, const QString& name = {},
               const QString& replaces = {});
// Calls the current tab's number; `data` (when given) becomes the call's record.
bool callFromTab(bool withVideo, CallData* data = nullptr);
// The stack's call id, or -1 with the status in `statusOut`.
int makeCall(const QString& number, bool withVideo, int* statusOut, CallData* data);
bool redialLastCall();
// A ringing busy lamp's call: taken over from the caller's phone with
// Replaces where the server named the call, else the pickup feature code.
bool pickupCall(const QString& number);
// Whom a pickup of that dialog calls: the caller.
QString pickupTarget(const DialogEntry& ringing);

} // namespace tallux
