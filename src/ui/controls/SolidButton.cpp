// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/SolidButton.h"

#include <QColor>
#include <QPushButton>

namespace tallux {

namespace {

// Paints a push button in one flat colour through a style sheet, deriving the frame, hover,
// pressed and focus shades from the face colour.
const QColor kDisabledFace(222, 222, 222);
const QColor kDisabledText(150, 150, 150);

QString css(const QColor& color) {
    // Gives the form a style sheet reads, without alpha: 222, 222, 222 becomes #dedede.
    return color.name(QColor::HexRgb);
}

} // namespace

void setSolidFace(QPushButton* button, const QColor& face, const QColor& text) {
    // As tall as the style's own buttons beside it.
    const int height = button->sizeHint().height();
    // The sheet's min-height excludes padding (2 + 2) and border (1 + 1), hence the 6 taken off: a
    // hint of 30 gives 24, and the button is 30 tall again.
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton { background-color: %1; color: %2; border: 1px solid %3;"
            " border-radius: 3px; padding: 2px 10px; min-height: %4px; }"
            "QPushButton:hover { background-color: %5; }"
            "QPushButton:pressed { background-color: %3; }"
            "QPushButton:focus { border: 2px solid %6; }"
            "QPushButton:disabled { background-color: %7; color: %8; border-color: %7; }")
            .arg(css(face), css(text), css(face.darker(120)))
            .arg(height - 6)
            .arg(css(face.lighter(108)), css(face.darker(170)), css(kDisabledFace),
                 css(kDisabledText)));
}

} // namespace tallux
