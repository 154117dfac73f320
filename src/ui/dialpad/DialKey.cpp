// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialpad/DialKey.h"

#include "ui/controls/FocusFrame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace tallux {

namespace {
// Draws one key of the pad through the current style, so that it looks like a push button of the
// platform. The base class handles clicks and focus; paintEvent() turns that state into a bevel, a
// caption and the key's own focus frame.
constexpr int kFocusInset = 3;
const QColor kGreyCaption(127, 127, 127);
} // namespace

DialKey::DialKey(const QString& caption, bool grey, QWidget* parent)
    : QAbstractButton(parent), m_grey(grey) {
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
    // Has Qt repaint the key when the mouse enters or leaves it, which the hot look needs.
    setAttribute(Qt::WA_Hover);
}

QSize DialKey::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 12};
}

QColor DialKey::captionColor(const QPalette& palette, bool grey) {
    return grey ? kGreyCaption : palette.color(QPalette::ButtonText);
}

void DialKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton face;
    face.initFrom(this);
    // initFrom() copies the enabled, hover and focus states but not the pressed one, so that is
    // added here.
    face.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    face.state &= ~QStyle::State_HasFocus; // our own rectangle below
    style()->drawControl(QStyle::CE_PushButtonBevel, &face, &painter, this);
    painter.setFont(font());
    painter.setPen(captionColor(palette(), m_grey));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    drawFocusFrame(painter, *this, kFocusInset);
}

} // namespace tallux
