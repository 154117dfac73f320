// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The shortcuts dialog: twelve rows of label, number, type and the Toggle and
// BLF boxes (a toggle row shows its second label and number), with "Enable"
// and "Bottom Position" below. Save keeps the rows that make sense, writes
// the list and the two options, and rebuilds the buttons in place or starts
// the program anew when the main window's size changes. Window thread only.
#include "app/ShortcutLine.h"
#include "ui/controls/BaseDialog.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QGridLayout;

namespace tallux {

struct Desktop;

// One row of the dialog as typed.
struct ShortcutRow {
    QString label;
    QString number;
    QString label2;
    QString number2;
    int type = 0; // index into kShortcutTypes; -1 when none is selected
    bool toggle = false;
    bool blf = false;
};

// The rows that become shortcuts, in order: a label and a type are needed,
// and a number too except for the two transfer kinds (which then open the
// transfer dialog); a row that is not a toggle loses its second pair; an
// empty second label becomes the label.
QList<Shortcut> shortcutsFromRows(const QList<ShortcutRow>& rows);

class ShortcutsDialog : public BaseDialog {
    Q_OBJECT
public:
    static constexpr int kRows = kMaxShortcuts;

    explicit ShortcutsDialog(Desktop& desktop, QWidget* parent = nullptr);

    QList<ShortcutRow> rows() const;
    QPushButton* saveButton() const { return m_save; }

public slots:
    void save();

private:
    struct RowControls {
        QLineEdit* label = nullptr;
        QLineEdit* number = nullptr;
        QLineEdit* label2 = nullptr;
        QLineEdit* number2 = nullptr;
        QComboBox* type = nullptr;
        QCheckBox* toggle = nullptr;
        QCheckBox* blf = nullptr;
    };
    void fillRows();
    void showToggle(int row);

    Desktop& m_desktop;
    QGridLayout* m_grid = nullptr;
    std::array<RowControls, kRows> m_rows;
    QLabel* m_label2Title = nullptr;
    QLabel* m_number2Title = nullptr;
    QCheckBox* m_enable = nullptr;
    QCheckBox* m_bottom = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace tallux
