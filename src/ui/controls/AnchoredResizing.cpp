// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/AnchoredResizing.h"

#include <QEvent>
#include <QWidget>

namespace tallux {

// Places controls as their window is resized. anchor() stores each control with the rectangle it
// has at that moment, and each resize event that reaches the filter makes apply() work out the
// places afresh from these stored rectangles. No place builds on the one before, so the cut-off
// fractions never add up.
QRect anchoredRect(const QRect& initial, QSize growth, const Anchor& anchor) {
    const int dx = growth.width();
    const int dy = growth.height();
    // Integer division cuts towards zero: a growth of 15 with a share of 50 moves by 7, one of -15
    // by -7.
    return QRect(initial.x() + dx * anchor.moveX / 100, initial.y() + dy * anchor.moveY / 100,
                 initial.width() + dx * anchor.sizeX / 100,
                 initial.height() + dy * anchor.sizeY / 100);
}

AnchoredResizing::AnchoredResizing(QWidget* window)
    : QObject(window), m_window(window), m_initialSize(window->size()) {
    window->setMinimumSize(m_initialSize);
    window->installEventFilter(this);
}

void AnchoredResizing::anchor(QWidget* control, const Anchor& anchor) {
    m_entries.push_back({control, anchor, control->geometry()});
}

void AnchoredResizing::apply() {
    const QSize growth = m_window->size() - m_initialSize;
    // All at once: no control is painted at a half-done layout.
    m_window->setUpdatesEnabled(false);
    for (const Entry& entry : m_entries) {
        // A control deleted since it was anchored reads as null here.
        if (entry.control)
            entry.control->setGeometry(anchoredRect(entry.initial, growth, entry.anchor));
    }
    m_window->setUpdatesEnabled(true);
}

bool AnchoredResizing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

} // namespace tallux
