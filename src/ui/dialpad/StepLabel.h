// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A text at a slider's end that steps the slider when clicked ("_" and "+"),
// with the hand cursor over it. Window thread only.
#include <QLabel>
#include <QMouseEvent>

#include <functional>

namespace tallux {

class StepLabel : public QLabel {
public:
    StepLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {
        setCursor(Qt::PointingHandCursor);
        setAlignment(Qt::AlignCenter);
    }
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onClick)
            onClick();
    }
};

} // namespace tallux
