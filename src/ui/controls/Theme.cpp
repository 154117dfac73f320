// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/Theme.h"

#include "platform/DesktopAppearance.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace tallux {

namespace {

// Lighter than a middle grey: the palette the platform gave us is light.
bool paletteIsLight(const QPalette& palette) {
    // Lightness runs from 0 to 255; the dark window colour used below (45, 45, 48) comes to about
    // 46 and so counts as dark.
    return palette.color(QPalette::Window).lightness() >= 128;
}

} // namespace

Theme& Theme::instance() {
    static Theme theme;
    return theme;
}

Theme::Theme() {
    // Created before the application object, the theme has no palette to judge and stays light.
    if (qApp)
        m_dark = !paletteIsLight(qApp->palette());
}

void Theme::followDesktop() {
    // A set m_desktop marks that the desktop is being followed, so a second call changes nothing
    // and connects nothing twice.
    if (m_desktop || !qApp)
        return;
    // One style draws both, so dark and light differ only by their palettes.
    if (QApplication::style()->name() != QStringLiteral("fusion"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    m_desktop = new DesktopAppearance(this);
    // The signal reports later changes only, so the present preference is read once below. Without
    // one, the guess made from the starting palette stands.
    connect(m_desktop, &DesktopAppearance::prefersDarkChanged, this, &Theme::setDark);
    if (const std::optional<bool> dark = m_desktop->prefersDark())
        m_dark = *dark;
    // Comes after setStyle, because the light palette is asked from the style in use. darkChanged
    // is not emitted here, so a window that reads dark() should be set up after this call.
    QApplication::setPalette(applicationPalette(m_dark));
}

void Theme::setDark(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    // Until followDesktop has run, a change is only recorded and announced; the application keeps
    // its palette.
    if (m_desktop)
        QApplication::setPalette(applicationPalette(dark));
    // Emitted last, so that slots see the new state: the light branch of followDarkDialogColours
    // reads the application's palette at this moment.
    emit darkChanged(dark);
}

QPalette applicationPalette(bool dark) {
    if (!dark)
        return QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    // Colours set without a group apply to active, inactive and disabled alike, so the disabled
    // ones at the end must stay after them or they would be overwritten.
    QPalette palette;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 32);
    const QColor text(235, 235, 235);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(58, 58, 62));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(38, 110, 196));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(110, 170, 240));
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    // The shades styles draw frames, check boxes and etched text with.
    palette.setColor(QPalette::Light, QColor(80, 80, 84));
    palette.setColor(QPalette::Midlight, QColor(70, 70, 74));
    palette.setColor(QPalette::Mid, QColor(110, 110, 116));
    palette.setColor(QPalette::Dark, QColor(25, 25, 27));
    palette.setColor(QPalette::Shadow, QColor(10, 10, 10));
    // The same colour as the window, so what a style draws in this shade for a disabled control
    // does not stand out against it.
    palette.setColor(QPalette::Disabled, QPalette::Light, window);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 130, 130));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 130, 130));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(130, 130, 130));
    return palette;
}

QPalette darkDialogPalette() {
    // Starting from the full dark palette keeps the roles not set here, such as highlight, links
    // and frame shades, fit for a dark background.
    QPalette palette = applicationPalette(true);
    const QColor darkGrey(64, 64, 64);
    const QColor field(51, 51, 51);
    palette.setColor(QPalette::Window, darkGrey);
    palette.setColor(QPalette::Button, darkGrey);
    palette.setColor(QPalette::Base, field);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

void followDarkDialogColours(QWidget* window) {
    const auto apply = [window](bool dark) {
        window->setPalette(dark ? darkDialogPalette() : QApplication::palette());
    };
    // With the window as context, Qt drops the connection when the window is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(&Theme::instance(), &Theme::darkChanged, window, apply);
    // The signal comes only on a change; the window needs its colours for the current state now.
    apply(Theme::instance().dark());
}

} // namespace tallux
