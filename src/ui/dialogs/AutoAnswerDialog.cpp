// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/AutoAnswerDialog.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "ui/controls/DialogControls.h"
#include "ui/shell/Desktop.h"

#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace tallux {

namespace {
// Where the dialog opens: left of and below the pointer that clicked "...".
constexpr QPoint kOffsetFromPointer(-250, 10);
} // namespace

// The caller goes on whether or not the write worked, so a failure shows up solely as a message.
// The store's own notice is preferred because it can say more. When it is empty, a general text is
// used, with the ini path put in place of %s after translation, so the placeholder has to survive
// in each translation.
void saveSettingsTelling(Desktop& desktop) {
    SettingsStore& store = settingsStore();
    if (store.save())
        return;
    const QString notice = store.takeNotice();
    desktop.tellWithoutWaiting(QMessageBox::Warning,
                               notice.isEmpty()
                                   ? translate(QStringLiteral("Failed to open file for writing %s"))
                                         .replace(QStringLiteral("%s"), store.iniFilePath)
                                   : notice);
}

// The controls are filled once from the store and then hold the user's edits on their own. Nothing
// goes back before accept(), so Cancel leaves the stored options as they were.
AutoAnswerDialog::AutoAnswerDialog(Desktop& desktop, QWidget* parent)
    : BaseDialog(parent, true), m_desktop(desktop) {
    setObjectName(QStringLiteral("autoAnswerOptions"));
    setWindowTitle(translate(QStringLiteral("Options")));
    const SettingsStore& store = settingsStore();

    auto* form = new QWidget(this);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    m_delay = new QLineEdit(QString::number(store.autoAnswerDelay), form);
    m_delay->setObjectName(QStringLiteral("autoAnswerDelay"));
    m_delay->setAccessibleName(translate(QStringLiteral("Delay")));
    auto* delayLabel = new QLabel(translate(QStringLiteral("Delay")), form);
    delayLabel->setBuddy(m_delay);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(m_delay);
    delayRow->addWidget(new QLabel(translate(QStringLiteral("sec")), form));
    grid->addWidget(delayLabel, 0, 0);
    grid->addLayout(delayRow, 0, 1);

    m_number = new QLineEdit(store.autoAnswerNumber, form);
    m_number->setObjectName(QStringLiteral("autoAnswerNumber"));
    m_number->setAccessibleName(translate(QStringLiteral("Caller Number")));
    auto* numberLabel = new QLabel(translate(QStringLiteral("Caller Number")), form);
    numberLabel->setBuddy(m_number);
    grid->addWidget(numberLabel, 1, 0);
    grid->addWidget(m_number, 1, 1);

    m_activeCalls = new QComboBox(form);
    m_activeCalls->setObjectName(QStringLiteral("autoAnswerCalls"));
    m_activeCalls->setAccessibleName(translate(QStringLiteral("Active Calls")));
    fillChoices(m_activeCalls, activeCallsChoices());
    // The same choice list fills the box, selects the stored value here and turns the selection
    // back into a value in accept(). All three have to use one list in one order.
    selectChoice(m_activeCalls, activeCallsChoices(), store.autoAnswerCalls);
    auto* callsLabel = new QLabel(translate(QStringLiteral("Active Calls")), form);
    callsLabel->setBuddy(m_activeCalls);
    grid->addWidget(callsLabel, 2, 0);
    grid->addWidget(m_activeCalls, 2, 1);
    grid->setColumnStretch(1, 1);

    const ButtonRow buttons = createButtonRow(translate(QStringLiteral("OK")), this);
    connect(buttons.accept, &QPushButton::clicked, this, &AutoAnswerDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &AutoAnswerDialog::reject);
    layOutFormAndButtons(*this, form, buttons.widget);

    // Moved, not resized; kept on the screen the pointer is on.
    QPoint corner = QCursor::pos() + kOffsetFromPointer;
    // screenAt() gives null when the pointer is on no screen; the corner then stays unclamped.
    if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
        const QRect area = screen->availableGeometry();
        // With an area from 0 to 1919, a width of 400 and the pointer at x = 100, the corner is
        // -150 and becomes 0; the upper bound is 1519. The inner max keeps that bound from falling
        // below the left edge when the dialog is wider than the area, since std::clamp is
        // undefined for reversed bounds.
        corner.setX(
            std::clamp(corner.x(), area.left(), std::max(area.left(), area.right() - width())));
        corner.setY(
            std::clamp(corner.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(corner);
}

// The store is changed before it is written, and the dialog closes even if writing fails: the new
// options then hold in memory, and the user is told by the message.
void AutoAnswerDialog::accept() {
    SettingsStore& store = settingsStore();
    store.autoAnswerDelay = parseProfileInt(m_delay->text());
    store.autoAnswerNumber = m_number->text().trimmed();
    store.autoAnswerCalls = chosenValue(m_activeCalls, activeCallsChoices());
    saveSettingsTelling(m_desktop);
    BaseDialog::accept();
}

} // namespace tallux
