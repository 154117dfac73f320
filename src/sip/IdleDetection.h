// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The presence follows the user: ten minutes without keyboard or mouse set
// it to away, the next input sets it back to online. Looked at while the
// engine runs, no more often than it can change: online, when the ten
// minutes could first be over; away, every five seconds for the input that
// ends it; do not disturb is left alone. Window thread.
#include "sip/EngineState.h"

#include <QtGlobal>

#include <optional>

namespace tallux {

inline constexpr int kIdleTickMs = 5000;
inline constexpr qint64 kAwayAfterMs = 10 * 60 * 1000;

enum class IdleStep { None, GoAway, ComeBack };

// What one look does, for the idle time since the last input (nullopt: not
// known) and the presence now.
IdleStep idleStep(std::optional<qint64> idleMs, PresenceState presence);

// One look: the presence changes as idleStep says (published, status line).
void onIdleTick(std::optional<qint64> idleMs);

// When to look next after a look that found `idleMs` with the presence now.
int nextIdleLookMs(std::optional<qint64> idleMs, PresenceState presence);

} // namespace tallux
