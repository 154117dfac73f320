/*
 * Sets the button's face and text through its palette; an invalid colour is taken from the
 * parent's palette, because the button's own may still hold a colour set earlier.
 */
#include "ui/ColorButton.h"

namespace tallux {

ColorButton::ColorButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void ColorButton::setColors(const QColor& face, const QColor& text) {
    QPalette colors = palette();
    const QPalette defaults = parentWidget() ? parentWidget()->palette() : QPalette();
    colors.setColor(QPalette::Button, face.isValid() ? face : defaults.color(QPalette::Button));
    colors.setColor(QPalette::ButtonText,
                    text.isValid() ? text : defaults.color(QPalette::ButtonText));
    setPalette(colors);
}

} // namespace tallux
