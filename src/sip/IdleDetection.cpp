// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/IdleDetection.h"

#include "sip/Accounts.h"

#include <algorithm>

namespace tallux {

// Decides from the idle time and the current presence whether to switch between online and away,
// and when to look again.
IdleStep idleStep(std::optional<qint64> idleMs, PresenceState presence) {
    if (!idleMs || presence == PresenceState::DoNotDisturb)
        return IdleStep::None;
    if (presence == PresenceState::Online && *idleMs >= kAwayAfterMs)
        return IdleStep::GoAway;
    // Input since the last look.
    if (presence == PresenceState::Away && *idleMs < kIdleTickMs)
        return IdleStep::ComeBack;
    return IdleStep::None;
}

int nextIdleLookMs(std::optional<qint64> idleMs, PresenceState presence) {
    if (presence == PresenceState::Away)
        return kIdleTickMs;
    if (!idleMs || presence == PresenceState::DoNotDisturb)
        return int(kAwayAfterMs);
    // After 4 minutes idle the next look comes in 360000 ms, when the ten minutes could first be
    // full. At 9 min 58 s only 2000 ms remain, so the 5 s minimum applies.
    return int(std::max<qint64>(kIdleTickMs, kAwayAfterMs - *idleMs));
}

void onIdleTick(std::optional<qint64> idleMs) {
    if (!engineStarted)
        return;
    switch (idleStep(idleMs, engineState().presenceState)) {
    case IdleStep::GoAway:
        setPresence(false, false);
        break;
    case IdleStep::ComeBack:
        setPresence(true, false);
        break;
    case IdleStep::None:
        break;
    }
}

} // namespace tallux
