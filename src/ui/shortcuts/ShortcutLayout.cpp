// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shortcuts/ShortcutLayout.h"

#include "ui/controls/DialogUnits.h"

namespace tallux {

namespace {
// Dialog units: the bottom panel starts below the level rows; its sides and
// the right panel's edges keep these margins.
constexpr int kPanelTopUnits = 219;
constexpr int kSideMarginUnits = 4;
constexpr int kRightTopUnits = 2;
constexpr int kRightBottomUnits = 1;
} // namespace

std::vector<ShortcutSlot> shortcutSlots(int count, bool bottom, QSize page) {
    std::vector<ShortcutSlot> places;
    if (count <= 0)
        return places;
    const int margin = unitsToX(kSideMarginUnits);
    if (bottom) {
        const int top = unitsToY(kPanelTopUnits);
        const int width = page.width() - 2 * margin;
        if (count <= kShortcutOneColumnMaximum) {
            for (int i = 0; i < count; ++i)
                places.push_back(
                    {QRect(margin, top + i * kShortcutButtonHeight, width, kShortcutButtonHeight),
                     {0, 100, 100, 0}});
            return places;
        }
        // Even positions on the left, odd on the right, a row per pair.
        const int half = width / 2;
        for (int i = 0; i < count; ++i) {
            const bool right = i % 2 == 1;
            places.push_back(
                {QRect(right ? margin + half : margin, top + i / 2 * kShortcutButtonHeight,
                       right ? width - half : half, kShortcutButtonHeight),
                 {right ? 50 : 0, 100, 50, 0}});
        }
        return places;
    }
    const int left = page.width() - kShortcutPanelWidth;
    const int width = kShortcutPanelWidth - margin;
    const int top = unitsToY(kRightTopUnits);
    const int height = page.height() - unitsToY(kRightBottomUnits) - top;
    const int each = height / count;
    // What the division leaves goes half above, half below the column.
    const int first = top + height % count / 2;
    for (int i = 0; i < count; ++i)
        places.push_back(
            {QRect(left, first + i * each, width, each), {100, i * 100 / count, 0, 100 / count}});
    return places;
}

} // namespace tallux
