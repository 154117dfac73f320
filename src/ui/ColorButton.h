#pragma once
// A push button with a face colour and a text colour of its own (the dial
// pad's Call and End, the shortcut buttons). Window thread only.
#include <QPushButton>

namespace tallux {

class ColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorButton(const QString& text, QWidget* parent = nullptr);
    // An invalid colour goes back to the palette's.
    void setColors(const QColor& face, const QColor& text);
};

} // namespace tallux
