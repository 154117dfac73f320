// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A flat button that shows one icon centred on the window's background: the
// background darkens by 20 per colour channel while the mouse is over it and
// by 30 while it is pressed, and a focus rectangle shows the keyboard focus.
// Window thread only.
#include <QAbstractButton>

namespace tallux {

class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit IconButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The face colour for a background: darkened while hovered or pressed.
    static QColor faceColor(const QColor& background, bool hovered, bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};

} // namespace tallux
