/*
 * Checks which presence step follows from the idle time and the current presence, over a table of
 * inputs and expected steps.
 */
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
