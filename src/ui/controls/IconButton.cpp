// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/IconButton.h"

#include "ui/controls/FocusFrame.h"

#include <QPainter>

#include <algorithm>

namespace tallux {

namespace {
// Paints a flat icon button. The enter and leave events keep m_hovered and ask for a repaint;
// paintEvent() passes it with isDown() to faceColor(), fills the background, centres the icon and
// puts the focus frame on top.
constexpr int kHoverDarkening = 20;
constexpr int kPressedDarkening = 30;
constexpr int kFocusInset = 2;

// Stops at 0, because QColor is invalid with a negative channel: 12 less 30 gives 0.
int darker(int channel, int by) {
    return std::max(0, channel - by);
}
} // namespace

IconButton::IconButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

QSize IconButton::sizeHint() const {
    const QSize icon = iconSize();
    // Leaves six pixels on each side of the icon.
    return {icon.width() + 12, icon.height() + 12};
}

QColor IconButton::faceColor(const QColor& background, bool hovered, bool pressed) {
    // Pressed goes before hovered: a channel of 240 becomes 210 while pressed and 220 under the
    // mouse.
    const int by = pressed ? kPressedDarkening : hovered ? kHoverDarkening : 0;
    return QColor(darker(background.red(), by), darker(background.green(), by),
                  darker(background.blue(), by));
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), faceColor(palette().color(QPalette::Window), m_hovered, isDown()));
    const QSize size = iconSize();
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    icon().paint(&painter, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    drawFocusFrame(painter, *this, kFocusInset);
}

void IconButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace tallux
