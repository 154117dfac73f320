// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The style's focus rectangle on controls that paint themselves, so the
// keyboard's place shows on them as on Qt's own. Window thread only.
class QPainter;
class QWidget;

namespace tallux {

// Draws the focus rectangle `inset` pixels inside `widget` when it has the
// focus; nothing otherwise.
void drawFocusFrame(QPainter& painter, const QWidget& widget, int inset);

} // namespace tallux
