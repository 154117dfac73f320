// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/BaseDialog.h"

#include "ui/controls/Theme.h"
#include "ui/controls/WidgetTranslation.h"

#include <QApplication>

namespace tallux {

// Sets up what the dialogs share: the dark colours at construction, the resizing at the first
// anchor() call and the translation at each show.
BaseDialog::BaseDialog(QWidget* parent, bool darkColoursWanted)
    : QDialog(parent), m_darkWanted(darkColoursWanted) {
    if (m_darkWanted)
        followDarkDialogColours(this);
}

void BaseDialog::anchor(QWidget* control, int moveX, int moveY, int sizeX, int sizeY) {
    // Created late because its constructor takes the dialog's present size as starting and minimum
    // size.
    if (!m_resizing)
        m_resizing = new AnchoredResizing(this);
    m_resizing->anchor(control, {moveX, moveY, sizeX, sizeY});
}

void BaseDialog::showEvent(QShowEvent* event) {
    translateWindow(this);
    QDialog::showEvent(event);
}

} // namespace tallux
