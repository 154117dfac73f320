// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Light or dark, as the desktop prefers (its portal's appearance setting,
// followed while the program runs; without one, as the palette Qt starts
// with). The windows use the system's colours in either; dialogs that want
// dark colours get the program's own dark palette. Window thread only.
#include <QObject>
#include <QPalette>

class QWidget;

namespace tallux {

class DesktopAppearance;

class Theme : public QObject {
    Q_OBJECT
public:
    static Theme& instance();

    bool dark() const { return m_dark; }
    // Follows the desktop from now on (the windows call it once at start).
    void followDesktop();
    // What the desktop asked for, or a test.
    void setDark(bool dark);

signals:
    void darkChanged(bool dark);

private:
    Theme();
    DesktopAppearance* m_desktop = nullptr;
    bool m_dark = false;
};

// The application's palettes for light and dark.
QPalette applicationPalette(bool dark);
// Dialogs that want dark colours: dark grey faces, white text, darker fields.
QPalette darkDialogPalette();
// The window takes the dark dialog colours while the desktop is dark, and
// follows it from now on.
void followDarkDialogColours(QWidget* window);

} // namespace tallux
