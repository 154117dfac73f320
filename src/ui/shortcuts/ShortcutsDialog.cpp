// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shortcuts/ShortcutsDialog.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "ui/controls/DialogControls.h"
#include "ui/dialogs/AutoAnswerDialog.h"
#include "ui/dialpad/DialPad.h"
#include "ui/shell/Desktop.h"
#include "ui/shortcuts/ShortcutTypes.h"
#include "ui/shortcuts/Shortcuts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tallux {

namespace {

// The grid's columns; the number spans the second pair's columns while the
// row is not a toggle.
enum Column { kNumberColumn = 0, kLabel, kNumber, kLabel2, kNumber2, kType, kToggle, kBlf };
constexpr int kTitleRow = 0;
constexpr int kNumberMinimumWidth = 57; // the narrowed number edit, pixels
constexpr int kLabelMinimumWidth = 117;

bool needsNoNumber(int type) {
    const QLatin1String key(kShortcutTypes[size_t(type)].key);
    return key == QLatin1String("transfer") || key == QLatin1String("attendedTransfer");
}

} // namespace

QList<Shortcut> shortcutsFromRows(const QList<ShortcutRow>& rows) {
    QList<Shortcut> shortcuts;
    for (const ShortcutRow& row : rows) {
        if (row.label.isEmpty() || row.type < 0 || row.type >= int(kShortcutTypes.size()))
            continue;
        if (row.number.isEmpty() && !needsNoNumber(row.type))
            continue;
        Shortcut shortcut;
        shortcut.label = row.label;
        shortcut.number = row.number;
        shortcut.type = QString::fromLatin1(kShortcutTypes[size_t(row.type)].key);
        shortcut.blf = row.blf;
        if (row.toggle) {
            shortcut.label2 = row.label2.isEmpty() ? row.label : row.label2;
            shortcut.number2 = row.number2;
        } else {
            shortcut.label2 = row.label;
        }
        shortcuts << shortcut;
        if (shortcuts.size() == kMaxShortcuts)
            break;
    }
    return shortcuts;
}

ShortcutsDialog::ShortcutsDialog(Desktop& desktop, QWidget* parent)
    : BaseDialog(parent, true), m_desktop(desktop) {
    setObjectName(QStringLiteral("shortcutsDialog"));
    setWindowTitle(translate(QStringLiteral("Shortcuts")));

    auto* form = new QWidget(this);
    m_grid = new QGridLayout(form);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(2);
    const QString labelText = translate(QStringLiteral("Label"));
    const QString numberText = translate(QStringLiteral("Number"));
    const QString second = QStringLiteral("%1 2");
    m_grid->addWidget(new QLabel(labelText, form), kTitleRow, kLabel);
    m_grid->addWidget(new QLabel(numberText, form), kTitleRow, kNumber);
    m_label2Title = new QLabel(second.arg(labelText), form);
    m_number2Title = new QLabel(second.arg(numberText), form);
    m_grid->addWidget(m_label2Title, kTitleRow, kLabel2);
    m_grid->addWidget(m_number2Title, kTitleRow, kNumber2);
    m_grid->addWidget(new QLabel(translate(QStringLiteral("Type")), form), kTitleRow, kType);

    for (int r = 0; r < kRows; ++r) {
        RowControls& row = m_rows[size_t(r)];
        const int gridRow = r + 1;
        const QString place = QString::number(r + 1);
        m_grid->addWidget(new QLabel(place + u'.', form), gridRow, kNumberColumn);
        const auto edit = [&](const QString& name, const QString& accessible) {
            auto* field = new QLineEdit(form);
            field->setObjectName(name + u' ' + place);
            field->setAccessibleName(accessible + u' ' + place);
            return field;
        };
        row.label = edit(QStringLiteral("label"), labelText);
        row.label->setMinimumWidth(kLabelMinimumWidth);
        row.number = edit(QStringLiteral("number"), numberText);
        row.number->setMinimumWidth(kNumberMinimumWidth);
        row.label2 = edit(QStringLiteral("label2"), second.arg(labelText));
        row.number2 = edit(QStringLiteral("number2"), second.arg(numberText));
        row.number2->setMinimumWidth(kNumberMinimumWidth);
        row.type = new QComboBox(form);
        row.type->setObjectName(QStringLiteral("type ") + place);
        row.type->setAccessibleName(translate(QStringLiteral("Type")) + u' ' + place);
        for (int t = 0; t < int(kShortcutTypes.size()); ++t)
            row.type->addItem(shortcutTypeLabel(t));
        row.toggle = new QCheckBox(translate(QStringLiteral("Toggle")), form);
        row.toggle->setObjectName(QStringLiteral("toggle ") + place);
        row.blf = new QCheckBox(translate(QStringLiteral("BLF")), form);
        row.blf->setObjectName(QStringLiteral("blf ") + place);
        m_grid->addWidget(row.label, gridRow, kLabel);
        m_grid->addWidget(row.number, gridRow, kNumber, 1, 3);
        m_grid->addWidget(row.label2, gridRow, kLabel2);
        m_grid->addWidget(row.number2, gridRow, kNumber2);
        m_grid->addWidget(row.type, gridRow, kType);
        m_grid->addWidget(row.toggle, gridRow, kToggle);
        m_grid->addWidget(row.blf, gridRow, kBlf);
        row.label2->hide();
        row.number2->hide();
        connect(row.toggle, &QCheckBox::toggled, this, [this, r] { showToggle(r); });
    }
    m_label2Title->hide();
    m_number2Title->hide();

    const SettingsStore& store = settingsStore();
    m_enable = new QCheckBox(translate(QStringLiteral("Enable")), form);
    m_enable->setObjectName(QStringLiteral("enableShortcuts"));
    m_enable->setChecked(store.enableShortcuts);
    m_bottom = new QCheckBox(translate(QStringLiteral("Bottom Position")), form);
    m_bottom->setObjectName(QStringLiteral("shortcutsBottom"));
    m_bottom->setChecked(store.shortcutsBottom);
    auto* options = new QHBoxLayout;
    options->addWidget(m_enable);
    options->addWidget(m_bottom);
    options->addStretch(1);
    m_grid->addLayout(options, kRows + 1, kLabel, 1, kBlf);
    m_grid->setColumnStretch(kLabel, 1);
    m_grid->setColumnStretch(kNumber, 1);
    m_grid->setColumnStretch(kLabel2, 1);

    const ButtonRow buttons = createButtonRow(translate(QStringLiteral("Save")), this);
    m_save = buttons.accept;
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, &ShortcutsDialog::save);
    connect(buttons.cancel, &QPushButton::clicked, this, &ShortcutsDialog::reject);
    fillRows();
    layOutFormAndButtons(*this, form, buttons.widget, true);
}

void ShortcutsDialog::fillRows() {
    const QList<Shortcut>& list = m_desktop.shortcuts.list();
    for (int r = 0; r < kRows; ++r) {
        RowControls& row = m_rows[size_t(r)];
        if (r >= list.size()) {
            row.type->setCurrentIndex(0);
            continue;
        }
        const Shortcut& shortcut = list[r];
        row.label->setText(shortcut.label);
        row.number->setText(shortcut.number);
        row.label2->setText(shortcut.label2);
        row.number2->setText(shortcut.number2);
        // "video" and "message" show as "Call".
        row.type->setCurrentIndex(std::max(0, shortcutTypeIndex(shortcut.type)));
        row.toggle->setChecked(!shortcut.number2.isEmpty());
        row.blf->setChecked(shortcut.blf);
    }
    m_save->setEnabled(true);
}

void ShortcutsDialog::showToggle(int r) {
    RowControls& row = m_rows[size_t(r)];
    const bool on = row.toggle->isChecked();
    m_grid->removeWidget(row.number);
    m_grid->addWidget(row.number, r + 1, kNumber, 1, on ? 1 : 3);
    row.label2->setVisible(on);
    row.number2->setVisible(on);
    const bool anyOn = std::any_of(m_rows.begin(), m_rows.end(),
                                   [](const RowControls& c) { return c.toggle->isChecked(); });
    m_label2Title->setVisible(anyOn);
    m_number2Title->setVisible(anyOn);
}

QList<ShortcutRow> ShortcutsDialog::rows() const {
    QList<ShortcutRow> rows;
    for (const RowControls& row : m_rows)
        rows << ShortcutRow{row.label->text(),   row.number->text(),       row.label2->text(),
                            row.number2->text(), row.type->currentIndex(), row.toggle->isChecked(),
                            row.blf->isChecked()};
    return rows;
}

void ShortcutsDialog::save() {
    hide();
    Shortcuts& shortcuts = m_desktop.shortcuts;
    shortcuts.clearShortcuts();
    shortcuts.setList(shortcutsFromRows(rows()));
    if (!shortcuts.save())
        m_desktop.tellWithoutWaiting(
            QMessageBox::Warning, translate(QStringLiteral("Failed to open file for writing %s"))
                                      .replace(QStringLiteral("%s"), settingsStore().iniFilePath));
    SettingsStore& store = settingsStore();
    const bool optionsChanged = store.enableShortcuts != m_enable->isChecked() ||
                                store.shortcutsBottom != m_bottom->isChecked();
    store.enableShortcuts = m_enable->isChecked();
    store.shortcutsBottom = m_bottom->isChecked();
    // The options are written at once: a new start reads them.
    if (optionsChanged)
        saveSettingsTelling(m_desktop);
    switch (shortcutApply(shortcuts.builtShape, shortcuts.currentShape())) {
    case ShortcutApply::Nothing:
        break;
    case ShortcutApply::Rebuild:
        if (DialPad* pad = dialPadOf(m_desktop))
            pad->buildShortcutButtons();
        break;
    case ShortcutApply::Restart:
        if (m_desktop.onRestartRequested)
            m_desktop.onRestartRequested();
        break;
    }
    accept();
}

} // namespace tallux
