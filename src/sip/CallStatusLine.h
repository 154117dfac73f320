// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The status line while calls are connected: "Connected" with the duration,
// the count of calls, or the hold time, with an icon for encryption and
// quality. Refreshed every second from the moment a call is confirmed until
// no call is connected any more. Window thread only.
#include <QString>

#include <optional>

namespace tallux {

struct StatusLine {
    QString text;
    int icon = 0;
};

// "%d:%02d:%02d" with hours, else "%d:%02d".
QString formatCallDuration(int seconds);

// What a call shows: its duration, when it went on hold (-1: not held), its
// encryption and its quality score (nullopt: not measured).
struct ConnectedCall {
    int durationSeconds = 0;
    int heldAtSeconds = -1;
    bool encrypted = false;
    std::optional<double> quality;
};
// The line for `count` connected calls, `single` describing the only one.
StatusLine callStatusLine(int count, const ConnectedCall& single);

// The line for the call window's connected calls; nullopt when there is none.
std::optional<StatusLine> connectedCallsStatus();

// Shows the line now and every second after; stops by itself once no call
// is connected.
void startCallTimer();
void stopCallTimer();
// The timer's handler.
void onCallTimer();

} // namespace tallux
