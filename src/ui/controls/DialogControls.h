// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pieces the program's dialogs share: drop-down lists filled from a value
// table, links the keyboard reaches, and placing a block of controls with
// its anchor, mirrored under a right-to-left layout. Window thread only.
#include "ui/dialogs/ListChoices.h"

#include <QRect>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace tallux {

class BaseDialog;

void fillChoices(QComboBox* box, ChoiceTable table);
// Selects the entry that stores `value`, else the entry `fallback`.
void selectChoice(QComboBox* box, ChoiceTable table, const QString& value, int fallback = 0);
QString chosenValue(const QComboBox* box, ChoiceTable table);

// A link (its text already translated) that the mouse and the keyboard
// (Tab, then Return or Space) activate, announced as a link with its text as
// its name (a LinkLabel).
QLabel* createLink(const QString& text, QWidget* parent);

// A small button showing `text` ("...", "X") whose accessible name and tip
// say what it does.
QPushButton* createSmallButton(const QString& text, const QString& purpose, QWidget* parent);

// A row of two push buttons: the default one that confirms (its text
// translated by the caller) and "Cancel".
struct ButtonRow {
    QWidget* widget = nullptr;
    QPushButton* accept = nullptr;
    QPushButton* cancel = nullptr;
};
ButtonRow createButtonRow(const QString& acceptText, QWidget* parent);

// Sizes the dialog to the form with the button row below it at the right;
// the form widens (and with `growsDown` also heightens) with the dialog and
// the buttons keep to the corner.
void layOutFormAndButtons(BaseDialog& dialog, QWidget* form, QWidget* buttons,
                          bool growsDown = false);

// Places the control at `rect` (given for a left-to-right layout) in a
// dialog that already has its size, and anchors it. Under a right-to-left
// layout the place and the horizontal anchor are mirrored.
void placeAnchored(BaseDialog& dialog, QWidget* control, const QRect& rect, int moveX, int moveY,
                   int sizeX, int sizeY);

} // namespace tallux
