// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/FocusFrame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace tallux {

// Lets the widget's own style draw the focus rectangle through the caller's painter.
void drawFocusFrame(QPainter& painter, const QWidget& widget, int inset) {
    if (!widget.hasFocus())
        return;
    QStyleOptionFocusRect focus;
    focus.initFrom(&widget);
    // Set after initFrom(), which fills in the whole widget's rectangle; inset 3 makes 80 by 24
    // into 74 by 18.
    focus.rect = widget.rect().adjusted(inset, inset, -inset, -inset);
    widget.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, &widget);
}

} // namespace tallux
