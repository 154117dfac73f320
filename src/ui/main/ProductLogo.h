// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The product's logo at the foot of the dial pad: the program's icon and
// its name. A right click asks for the main menu; held with another mouse
// button or a modifier key it asks for the web site instead. Window thread
// only.
#include <QWidget>

#include <functional>

namespace tallux {

class ProductLogo : public QWidget {
public:
    explicit ProductLogo(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    std::function<void()> onMenu;
    std::function<void()> onWebsite;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace tallux
