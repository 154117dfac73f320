// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/calls/IncomingPlacement.h"

#include "ui/main/WindowPlacement.h"

#include <algorithm>

namespace tallux {

namespace {

// Chooses the top-left corner of a new window by the first rule that applies: random, cascade,
// saved place, centre. A random offset spans the area less the window's size, which keeps the
// window inside: with 1620 pixels to spare, 16384 gives 16384 * 1620 / 32767 = 810.
QPoint randomPoint(const QRect& area, QSize size, const std::function<int()>& random) {
    const int x = area.left() + random() * (area.width() - size.width()) / kRandomRange;
    const int y = area.top() + random() * (area.height() - size.height()) / kRandomRange;
    return {x, y};
}

} // namespace

QPoint incomingWindowPosition(const IncomingPlacementInput& in) {
    const QRect primary = in.workAreas.empty() ? in.virtualArea : in.workAreas.front();
    if (in.randomPosition) {
        QRect area = primary;
        if (in.multiMonitor && !in.workAreas.empty()) {
            // The monitors shuffled: the first one's area.
            std::vector<QRect> monitors = in.workAreas;
            // With two monitors, a random 4 gives 4 % 2 = 0 and swaps them, while 5 gives 1 and
            // leaves the primary first.
            for (size_t i = monitors.size(); i > 1; --i)
                std::swap(monitors[i - 1], monitors[size_t(in.random()) % i]);
            area = monitors.front();
        }
        return randomPoint(area, in.size, in.random);
    }
    if (in.lastOpen)
        return *in.lastOpen + QPoint(kIncomingCascade, kIncomingCascade);
    // A saved place of 0, 0 counts as none.
    if (in.saved.x() != 0 || in.saved.y() != 0)
        return clampToBounds(in.saved, in.size, in.multiMonitor ? in.virtualArea : primary);
    return {primary.left() + (primary.width() - in.size.width()) / 2,
            primary.top() + (primary.height() - in.size.height()) / 2};
}

} // namespace tallux
