// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The PBX feature codes, opened from the settings dialog: the call pickup,
// blind transfer and attended transfer codes, each with its switch. OK
// stores them and writes the settings as they stand. Window thread.
#include "ui/controls/BaseDialog.h"

class QCheckBox;
class QLineEdit;

namespace tallux {

struct Desktop;

class FeatureCodesDialog : public BaseDialog {
    Q_OBJECT
public:
    FeatureCodesDialog(Desktop& desktop, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    struct Row {
        QLineEdit* code = nullptr;
        QCheckBox* enabled = nullptr;
    };
    Desktop& m_desktop;
    Row m_pickup;
    Row m_blind;
    Row m_attended;
};

} // namespace tallux
