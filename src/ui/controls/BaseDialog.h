// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What every dialog of the program shares: proportional resizing of anchored
// controls, no smaller than it was built, translated texts, and the
// desktop's light or dark appearance followed while it is open (dialogs
// that want dark colours get the program's dark palette). Window thread only.
#include "ui/controls/AnchoredResizing.h"

#include <QDialog>

namespace tallux {

class BaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit BaseDialog(QWidget* parent = nullptr, bool darkColoursWanted = false);

    // After the controls are placed: remembers the size and the controls.
    void anchor(QWidget* control, int moveX, int moveY, int sizeX, int sizeY);
    bool darkColoursWanted() const { return m_darkWanted; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    AnchoredResizing* m_resizing = nullptr;
    bool m_darkWanted;
};

} // namespace tallux
