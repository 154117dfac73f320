// SPDX-License-Identifier: GPL-2.0-or-later
// Where incoming-call windows open: at random, cascaded below the last one,
// at the saved place kept fully on screen, or centred.
#include "ui/calls/IncomingPlacement.h"

#include "../QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// The two work areas touch at x = 1920, so a window crossing that edge would lie on both monitors.
// They differ in height, 1040 against 1000.
const QRect kPrimary(0, 0, 1920, 1040);
const QRect kSecond(1920, 0, 1280, 1000);
const QSize kSize(300, 150);

// Random numbers from a list, in turn.
std::function<int()> numbers(std::vector<int> values) {
    // The position in the list sits behind a shared pointer, so copies of the returned function go
    // on in one sequence. It wraps at the end of the list, which must not be empty, as the index
    // is taken modulo its size.
    auto next = std::make_shared<size_t>(0);
    return [values, next] {
        return values[(*next)++ % values.size()];
    };
}

} // namespace

// Where rules compete, random wins over the cascade, and the cascade over the saved place:
// "cascade" ignores {500, 500} and adds 22 to both coordinates. Centring gives (1920 - 300) / 2 =
// 810 and (1040 - 150) / 2 = 445. A saved place is pulled back to at most 1920 - 300 = 1620 and
// 1040 - 150 = 890.
TEST(IncomingPlacement, ChoosesRandomCascadeSavedOrCentre) {
    const struct Case {
        const char* name;
        bool random;
        bool multiMonitor;
        std::optional<QPoint> lastOpen;
        QPoint saved;
        std::vector<int> randoms;
        QPoint expected;
    } cases[] = {
        {"centred", false, false, std::nullopt, {}, {0}, {810, 445}},
        {"cascade", false, false, QPoint(100, 200), {500, 500}, {0}, {122, 222}},
        {"cascade off the screen stays a cascade",
         false,
         false,
         QPoint(1800, 1000),
         {},
         {0},
         {1822, 1022}},
        {"saved", false, false, std::nullopt, {400, 300}, {0}, {400, 300}},
        {"saved x only", false, false, std::nullopt, {400, 0}, {0}, {400, 0}},
        {"saved beyond the right edge", false, false, std::nullopt, {1900, 1000}, {0}, {1620, 890}},
        {"saved on the second monitor, one monitor",
         false,
         false,
         std::nullopt,
         {2000, 100},
         {0},
         {1620, 100}},
        {"saved on the second monitor, all monitors",
         false,
         true,
         std::nullopt,
         {2000, 100},
         {0},
         {2000, 100}},
        {"random corner", true, false, QPoint(100, 200), {}, {0, 32767}, {0, 890}},
        {"random middle", true, false, std::nullopt, {}, {16384, 16384}, {810, 445}},
        // The shuffle swaps the two monitors (0 % 2 = 0), then x and y.
        {"random on the shuffled monitors", true, true, std::nullopt, {}, {0, 32767, 0}, {2900, 0}},
    };
    for (const Case& c : cases) {
        IncomingPlacementInput in;
        in.size = kSize;
        in.randomPosition = c.random;
        in.multiMonitor = c.multiMonitor;
        // Both monitors are passed in each case, so multiMonitor alone decides whether x = 2000 is
        // kept or pulled back to 1620.
        in.workAreas = {kPrimary, kSecond};
        in.virtualArea = kPrimary.united(kSecond);
        in.lastOpen = c.lastOpen;
        in.saved = c.saved;
        in.random = numbers(c.randoms);
        EXPECT_EQ(incomingWindowPosition(in), c.expected) << c.name;
    }
}
