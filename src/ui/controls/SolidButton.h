// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A push button in one solid colour with a text colour of its own (the
// call window's Call and End, the incoming-call window's Answer and
// Decline): the style's gradient would wash such colours out. Disabled, it
// is grey; the keyboard focus shows as a darker frame. Window thread only.
class QColor;
class QPushButton;

namespace tallux {

void setSolidFace(QPushButton* button, const QColor& face, const QColor& text);

} // namespace tallux
