// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Return and Enter press the focused button of a window that is no dialog,
// as Space does (dialogs already give Return to their buttons). Window thread
// only.
class QKeyEvent;
class QWidget;

namespace tallux {

// True when the key was Return or Enter without modifiers and a button of
// `window` had the focus: the button is clicked.
bool pressFocusedButton(QKeyEvent* event, QWidget* window);

} // namespace tallux
