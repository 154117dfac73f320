// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The process-wide state of the SIP engine: whether the stack runs, its
// transports and the two accounts. Written on the window thread; stack
// threads read `engineStarted` only.
#include "sip/StatusIcons.h"

#include <QString>

#include <atomic>

namespace tallux {

// True from the moment the stack started until just before it is destroyed.
extern std::atomic<bool> engineStarted;

// The presence this side publishes; the numbers are those other parts keep.
enum class PresenceState { Online = 1, Away = 2, DoNotDisturb = 3 };

struct EngineState {
    int udpTransportId = -1;      // UDP for SIP accounts with transport "udp"
    int localUdpTransportId = -1; // UDP of the local account; may equal the one above
    int tcpTransportId = -1;
    int tlsTransportId = -1;
    int mainAccountId = -1;  // the active SIP account in the stack
    int localAccountId = -1; // the local (IP) account in the stack

    PresenceState presenceState = PresenceState::Online;
    bool presenceActive = false;
    int statusIcon = kIconNeutral; // the status line's icon
    QString passwordOverride;      // run-time password for the SIP account
    QString pendingDialTarget;     // dialled once the account has registered

    void resetTransports() {
        udpTransportId = localUdpTransportId = tcpTransportId = tlsTransportId = -1;
    }
};

// Window thread only.
EngineState& engineState();

// The local account is wanted when it is enabled or no SIP account is active.
bool localAccountWanted();

} // namespace tallux
