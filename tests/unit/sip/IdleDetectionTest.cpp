// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/IdleDetection.h"

#include <gtest/gtest.h>

using namespace tallux;

TEST(IdleDetection, TenMinutesAwayThenBackAtTheNextInput) {
    using P = PresenceState;
    // Going away starts exactly at kAwayAfterMs and only from Online. Coming back happens one
    // millisecond below kIdleTickMs but not one above it.
    struct Case {
        std::optional<qint64> idleMs;
        P presence;
        IdleStep step;
    } cases[] = {
        {std::nullopt, P::Online, IdleStep::None}, // no idle source: nothing changes
        {0, P::Online, IdleStep::None},
        {kAwayAfterMs - 1, P::Online, IdleStep::None},
        {kAwayAfterMs, P::Online, IdleStep::GoAway},
        {kAwayAfterMs * 3, P::Away, IdleStep::None}, // away once
        {kIdleTickMs + 1, P::Away, IdleStep::None},  // no input since the last look
        {kIdleTickMs - 1, P::Away, IdleStep::ComeBack},
        {0, P::DoNotDisturb, IdleStep::None},
        {kAwayAfterMs, P::DoNotDisturb, IdleStep::None},
    };
    // A missing idle time is printed as -1.
    for (const Case& c : cases)
        EXPECT_EQ(idleStep(c.idleMs, c.presence), c.step)
            << (c.idleMs ? *c.idleMs : -1) << " " << int(c.presence);
}

// The next look comes when the presence could first change, not every tick.
TEST(IdleDetection, TheNextLookComesWhenThePresenceCouldChange) {
    using P = PresenceState;
    const struct {
        std::optional<qint64> idleMs;
        P presence;
        int nextMs;
    } cases[] = {
        {0, P::Online, int(kAwayAfterMs)},             // just used: ten minutes
        {4 * 60 * 1000, P::Online, 6 * 60 * 1000},     // the rest of the ten
        {kAwayAfterMs - 1000, P::Online, kIdleTickMs}, // never sooner than a tick
        {kAwayAfterMs * 2, P::Online, kIdleTickMs},    // due now (presence lags)
        {kAwayAfterMs * 2, P::Away, kIdleTickMs},      // away: the input that ends it
        {std::nullopt, P::Away, kIdleTickMs},
        {std::nullopt, P::Online, int(kAwayAfterMs)}, // no idle source
        {0, P::DoNotDisturb, int(kAwayAfterMs)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextIdleLookMs(c.idleMs, c.presence), c.nextMs)
            << (c.idleMs ? *c.idleMs : -1) << " " << int(c.presence);
}
