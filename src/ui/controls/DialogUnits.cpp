// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/DialogUnits.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace tallux {

// Turns dialog units into whole pixels and fits a font to a line height.
int unitsToX(int units) {
    return int(std::lround(units * 1.5));
}

int unitsToY(int units) {
    return int(std::lround(units * 1.625));
}

QRect unitRect(int x, int y, int width, int height) {
    // The corner is inclusive, hence the 1: unit 1 with width 1 covers pixel 2, and its neighbour
    // starts at 3.
    return QRect(QPoint(unitsToX(x), unitsToY(y)),
                 QPoint(unitsToX(x + width) - 1, unitsToY(y + height) - 1));
}

QFont fontWithCell(QFont font, double cell) {
    font.setPixelSize(std::max(1, int(cell)));
    const int measured = QFontMetrics(font).height();
    // Scales the first guess by what it measured: for a cell of 16 that came out 20 high, the size
    // becomes 12.
    if (measured > 0)
        font.setPixelSize(std::max(1, int(cell * cell / measured)));
    return font;
}

} // namespace tallux
