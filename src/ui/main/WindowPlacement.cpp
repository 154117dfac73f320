// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main/WindowPlacement.h"

namespace tallux {

namespace {
// Computes window rectangles from saved values, screen areas and sizes, without touching a window.
// placeWindows() settles the main window first, because the call window takes its default height
// and position from it. Saved positions pass through clampToBounds(), and shortcutPanelGrowth() is
// a separate calculation.
constexpr int kDefaultCallWindowWidth = 550;
constexpr int kPanelWidth = 180;
constexpr int kButtonHeight = 25;
constexpr int kPanelMargin = 10;
constexpr int kStatusBarHeight = 18;
constexpr int kOneColumnMaximum = 6;
} // namespace

QPoint clampToBounds(QPoint position, QSize size, const QRect& bounds) {
    // QRect::right() is left + width - 1, so the edge is computed here. With bounds from 0 to
    // 1920, a window 800 wide at x 1500 moves to 1120.
    const int right = bounds.left() + bounds.width();
    const int bottom = bounds.top() + bounds.height();
    int x = position.x();
    int y = position.y();
    if (x > right - size.width())
        x = right - size.width();
    else if (x < bounds.left())
        x = bounds.left();
    if (y > bottom - size.height())
        y = bottom - size.height();
    else if (y < bounds.top())
        y = bounds.top();
    return {x, y};
}

Placement placeWindows(const PlacementInput& in) {
    Placement out;
    const QSize size(in.mainW > 0 ? in.mainW : in.currentSize.width(),
                     in.mainH > 0 ? in.mainH : in.currentSize.height());
    QPoint position;
    // Both coordinates at zero stand for no saved position; a single zero is a real coordinate.
    if (in.mainX == 0 && in.mainY == 0)
        position = {in.workArea.x() + in.workArea.width() - size.width() - in.frame.width() -
                        in.shortcutPanelWidth,
                    in.workArea.y() + in.workArea.height() - size.height() - in.frame.height()};
    else
        position = clampToBounds({in.mainX, in.mainY}, size, in.bounds);
    out.main = QRect(position, size);

    const QSize callsSize(in.messagesW > 0 ? in.messagesW : kDefaultCallWindowWidth,
                          in.messagesH > 0 ? in.messagesH : size.height());
    out.callsPosition = {in.messagesX, in.messagesY};
    if (in.messagesX == 0 && in.messagesY == 0) {
        out.callsPositionNew = true;
        out.callsPosition = {position.x() - callsSize.width(), position.y()};
    }
    // Only the rectangle is clamped; callsPosition keeps the value before clamping.
    out.calls = QRect(clampToBounds(out.callsPosition, callsSize, in.bounds), callsSize);
    return out;
}

QSize shortcutPanelGrowth(bool enableShortcuts, bool shortcutsBottom, int count) {
    QSize growth(0, 0);
    if (enableShortcuts) {
        // Beyond six buttons an odd count is rounded up to full rows of two: 7 gives 8 * 25 / 2 +
        // 10 = 110 pixels, while 6 in one column give 160.
        if (!shortcutsBottom)
            growth.setWidth(kPanelWidth);
        else if (count > 0)
            growth.setHeight(count <= kOneColumnMaximum
                                 ? count * kButtonHeight + kPanelMargin
                                 : (count + 1) / 2 * 2 * kButtonHeight / 2 + kPanelMargin);
    }
    growth.setHeight(growth.height() + kStatusBarHeight);
    return growth;
}

} // namespace tallux
