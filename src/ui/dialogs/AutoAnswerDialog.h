// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The auto-answer options, opened from the settings dialog: the delay, the
// one caller number to answer, and what to do while other calls are
// active. OK stores them and writes the settings as they stand. Window thread.
#include "ui/controls/BaseDialog.h"

class QComboBox;
class QLineEdit;

namespace tallux {

struct Desktop;

class AutoAnswerDialog : public BaseDialog {
    Q_OBJECT
public:
    AutoAnswerDialog(Desktop& desktop, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    Desktop& m_desktop;
    QLineEdit* m_delay = nullptr;
    QLineEdit* m_number = nullptr;
    QComboBox* m_activeCalls = nullptr;
};

// Writes the settings; a failure is told without waiting.
void saveSettingsTelling(Desktop& desktop);

} // namespace tallux
