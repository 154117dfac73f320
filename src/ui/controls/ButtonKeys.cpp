// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/ButtonKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace tallux {

// Clicks the focused button for a plain Return or Enter and otherwise returns false without
// touching anything.
bool pressFocusedButton(QKeyEvent* event, QWidget* window) {
    // The keypad's Enter carries KeypadModifier, so that one is masked out; Shift or Ctrl still
    // refuses the key.
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!button || button->window() != window || !button->isEnabled())
        return false;
    button->click();
    return true;
}

} // namespace tallux
