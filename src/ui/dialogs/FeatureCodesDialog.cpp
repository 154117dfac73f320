// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/FeatureCodesDialog.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "ui/controls/DialogControls.h"
#include "ui/dialogs/AutoAnswerDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tallux {

// Edits three codes and their switches straight from the settings store. The constructor describes
// the rows in a table and builds an edit and a check box for each, keeping the pointers in the Row
// members. accept() reads those members back into the store and saves it; as nothing is written
// before that, Cancel needs no undoing.
FeatureCodesDialog::FeatureCodesDialog(Desktop& desktop, QWidget* parent)
    : BaseDialog(parent, true), m_desktop(desktop) {
    setObjectName(QStringLiteral("featureCodes"));
    setWindowTitle(translate(QStringLiteral("Feature Codes")));
    const SettingsStore& store = settingsStore();

    auto* form = new QWidget(this);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    struct CodeRowText {
        // Points at the member that receives the controls made in the loop, where accept() finds
        // them again.
        Row* row;
        // Refers to the store's own string; the table is gone when the constructor ends.
        const QString& code;
        bool enabled;
        QString text;
        // Ending of both object names: "CP" gives "featureCodeCP" and "enableFeatureCodeCP".
        const char* name;
    } rows[] = {
        {&m_pickup, store.featureCodeCP, store.enableFeatureCodeCP,
         translate(QStringLiteral("Call Pickup")), "CP"},
        {&m_blind, store.featureCodeBT, store.enableFeatureCodeBT,
         translate(QStringLiteral("Blind Transfer")), "BT"},
        {&m_attended, store.featureCodeAT, store.enableFeatureCodeAT,
         translate(QStringLiteral("Attended Transfer")), "AT"},
    };
    int line = 0;
    for (const CodeRowText& entry : rows) {
        entry.row->code = new QLineEdit(entry.code, form);
        entry.row->code->setObjectName(QStringLiteral("featureCode") + QLatin1String(entry.name));
        entry.row->code->setAccessibleName(entry.text);
        // Six characters and some space for the frame. This limits the width on screen, not the
        // length of the code.
        entry.row->code->setMaximumWidth(
            entry.row->code->fontMetrics().horizontalAdvance(QStringLiteral("*****0")) +
            entry.row->code->fontMetrics().height());
        entry.row->enabled = new QCheckBox(entry.text, form);
        entry.row->enabled->setObjectName(QStringLiteral("enableFeatureCode") +
                                          QLatin1String(entry.name));
        entry.row->enabled->setChecked(entry.enabled);
        grid->addWidget(entry.row->code, line, 0);
        // The row number moves on with the second control, so that the code and its box share a
        // row.
        grid->addWidget(entry.row->enabled, line++, 1);
    }
    grid->setColumnStretch(1, 1);

    const ButtonRow buttons = createButtonRow(translate(QStringLiteral("OK")), this);
    connect(buttons.accept, &QPushButton::clicked, this, &FeatureCodesDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &FeatureCodesDialog::reject);
    layOutFormAndButtons(*this, form, buttons.widget);
}

// The codes are kept exactly as typed: their form is the PBX's business.
void FeatureCodesDialog::accept() {
    SettingsStore& store = settingsStore();
    store.featureCodeCP = m_pickup.code->text();
    store.featureCodeBT = m_blind.code->text();
    store.featureCodeAT = m_attended.code->text();
    store.enableFeatureCodeCP = m_pickup.enabled->isChecked();
    store.enableFeatureCodeBT = m_blind.enabled->isChecked();
    store.enableFeatureCodeAT = m_attended.enabled->isChecked();
    // Must follow the assignments, since it writes the store as it is now; the dialog closes
    // whatever comes of it.
    saveSettingsTelling(m_desktop);
    BaseDialog::accept();
}

} // namespace tallux
