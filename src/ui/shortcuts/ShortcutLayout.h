// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the shortcut buttons go on the dial pad page, as arithmetic: below
// the pad (one full-width button per row up to six, else two columns) or in a
// column at the page's right side; and how each follows the page when the
// window is resized. Window thread.
#include "ui/controls/AnchoredResizing.h"

#include <QRect>
#include <QSize>

#include <vector>

namespace tallux {

struct ShortcutSlot {
    QRect rect;    // at the page's size as built
    Anchor anchor; // its share of the page's growth after that
};

inline constexpr int kShortcutPanelWidth = 180;
inline constexpr int kShortcutButtonHeight = 25;
inline constexpr int kShortcutOneColumnMaximum = 6;

// `page` is the dial pad page's size as built, the panel included.
std::vector<ShortcutSlot> shortcutSlots(int count, bool bottom, QSize page);

} // namespace tallux
