// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A push button with a face colour and a text colour of its own (the dial
// pad's Call and End, the shortcut buttons), drawn flat in exactly those
// colours: a style would lighten and grey them. Without colours it is a
// plain push button. Window thread only.
#include <QPushButton>

namespace tallux {

class ColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorButton(const QString& text, QWidget* parent = nullptr);
    // An invalid colour goes back to the palette's.
    void setColors(const QColor& face, const QColor& text);

    // The face as drawn: darker while pressed, a little lighter under the mouse.
    static QColor shownFace(const QColor& face, bool pressed, bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_face;
    QColor m_text;
};

} // namespace tallux
