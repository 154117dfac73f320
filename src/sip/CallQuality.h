// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The estimate of a call's quality, shown by the status line's icon.
#include <optional>

namespace tallux {

struct CallData;

// Mean opinion score (about 1 to 4.5) from the receive statistics since the
// last estimate; nullopt when the call has no media statistics. Window thread.
std::optional<double> estimateCallQuality(CallData& data);
// The score's formula: packets and losses since the last estimate, round-trip
// time and jitter in microseconds.
double qualityScore(unsigned newPackets, unsigned newLost, unsigned rttMicros,
                    unsigned jitterMicros);

} // namespace tallux
