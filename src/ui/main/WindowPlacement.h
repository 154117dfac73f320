// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the main window and the call window go: the saved position clamped
// to the screen, at the first start the bottom-right corner of the work area
// under the pointer with the frame inside it, the call window
// left of the main window; and how much the shortcut panel grows the main
// window. Plain arithmetic, window thread.
#include <QRect>
#include <QSize>

namespace tallux {

struct PlacementInput {
    QRect bounds;      // the primary work area, or with multiMonitor the virtual screen
    QRect workArea;    // the work area of the screen under the pointer (the first-start corner)
    QSize frame{0, 0}; // what the window's frame adds to its size (0 until it is known)
    QSize currentSize; // the main window's size as built
    int mainX = 0, mainY = 0, mainW = 0, mainH = 0;
    int messagesX = 0, messagesY = 0, messagesW = 0, messagesH = 0;
    int shortcutPanelWidth = 0; // the panel at the right, scaled; 0 without
};

struct Placement {
    QRect main;
    QRect calls;
    // The call window had no saved position: the settings take the one computed.
    bool callsPositionNew = false;
    QPoint callsPosition; // as saved (before clamping)
};

Placement placeWindows(const PlacementInput& input);

// A position clamped so that a window of `size` lies inside `bounds`, right
// and bottom edges first.
QPoint clampToBounds(QPoint position, QSize size, const QRect& bounds);

// The growth of the main window for the shortcut buttons, in pixels at 96 DPI:
// 180 wide at the right, or at the bottom 25 per button and 10 (two columns
// beyond six buttons), plus 18 for the status bar when anything grows.
QSize shortcutPanelGrowth(bool enableShortcuts, bool shortcutsBottom, int shortcutCount);

} // namespace tallux
