// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where a new incoming-call window goes: at random (on a monitor picked at
// random with multiMonitor), 22 pixels below and right of the last one that
// is open, at the saved place kept on screen, or centred. Plain arithmetic,
// window thread.
#include <QRect>

#include <functional>
#include <optional>
#include <vector>

namespace tallux {

inline constexpr int kIncomingCascade = 22;
inline constexpr int kRandomRange = 32767; // random numbers are 0 to this

struct IncomingPlacementInput {
    QSize size;
    bool randomPosition = false; // `randomAnswerBox`
    bool multiMonitor = false;
    std::vector<QRect> workAreas;   // each monitor's, the primary one first
    QRect virtualArea;              // the whole virtual screen's work area
    std::optional<QPoint> lastOpen; // top-left of the last incoming window open
    QPoint saved;                   // `ringinX`, `ringinY`
    std::function<int()> random;    // 0 to kRandomRange
};

QPoint incomingWindowPosition(const IncomingPlacementInput& input);

} // namespace tallux
