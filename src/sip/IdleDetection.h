#pragma once
// The presence follows the user: ten minutes without keyboard or mouse set
// it to away, the next input sets it back to online. Looked at every five
// seconds while the engine runs; do not disturb is left alone. Window thread.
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

} // namespace tallux
