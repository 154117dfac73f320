// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The measures of the classic 8-point dialog font the pages were designed
// in: a dialog unit is 1.5 pixels wide and 1.625 pixels high at 96 dots per
// inch; and fonts sized by the height of their line. Window thread only.
#include <QFont>
#include <QRect>

namespace tallux {

int unitsToX(int units);
int unitsToY(int units);
// From the rounded edges, so that neighbours meet without gap or overlap.
QRect unitRect(int x, int y, int width, int height);
// A font whose line (ascent plus descent) is `cell` pixels high.
QFont fontWithCell(QFont font, double cell);

} // namespace tallux
