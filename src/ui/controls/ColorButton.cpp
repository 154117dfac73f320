// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/ColorButton.h"

#include "ui/controls/FocusFrame.h"

#include <QPainter>

namespace tallux {

namespace {
// Draws a push button in exact colours. setColors() keeps both colours and copies them to the
// palette; paintEvent() then adapts the face to the mouse through shownFace() and draws outline,
// text and focus frame itself. While the face colour is invalid, the base class paints the whole
// button.
constexpr double kCornerRadius = 3.0;
constexpr int kFocusInset = 3;
} // namespace

ColorButton::ColorButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    // Makes Qt repaint when the mouse enters or leaves, which paintEvent() needs because it reads
    // underMouse().
    setAttribute(Qt::WA_Hover);
}

void ColorButton::setColors(const QColor& face, const QColor& text) {
    m_face = face;
    m_text = text;
    QPalette colors = palette();
    // Taken from the parent, as the button's own palette may still hold colours from an earlier
    // call.
    const QPalette defaults = parentWidget() ? parentWidget()->palette() : QPalette();
    colors.setColor(QPalette::Button, face.isValid() ? face : defaults.color(QPalette::Button));
    colors.setColor(QPalette::ButtonText,
                    text.isValid() ? text : defaults.color(QPalette::ButtonText));
    setPalette(colors);
    update();
}

QColor ColorButton::shownFace(const QColor& face, bool pressed, bool hovered) {
    return pressed ? face.darker(115) : hovered ? face.lighter(106) : face;
}

void ColorButton::paintEvent(QPaintEvent* event) {
    if (!m_face.isValid()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor face = shownFace(m_face, isDown(), isEnabled() && underMouse());
    painter.setPen(face.darker(125));
    painter.setBrush(face);
    // The half pixel puts the one-pixel outline on pixel centres, inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                            kCornerRadius);
    painter.setPen(m_text.isValid() ? m_text : palette().color(QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    drawFocusFrame(painter, *this, kFocusInset);
}

} // namespace tallux
