// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/DialogControls.h"

#include "app/Translate.h"
#include "ui/controls/AccessibleRoles.h"
#include "ui/controls/BaseDialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace tallux {

// Builds the pieces dialogs are put together from. The list's entries are added in table order, so
// an index in the box is also an index in the table, which selectChoice() and chosenValue() rely
// on. layOutFormAndButtons() first sizes the dialog and then hands both blocks to placeAnchored(),
// which mirrors them if needed and registers them with the dialog.
void fillChoices(QComboBox* box, ChoiceTable table) {
    box->clear();
    for (const ListChoice& choice : table)
        box->addItem(choiceText(choice));
}

void selectChoice(QComboBox* box, ChoiceTable table, const QString& value, int fallback) {
    const int index = choiceIndex(table, value);
    // A negative index means that no entry stores the value.
    box->setCurrentIndex(index >= 0 ? index : fallback);
}

QString chosenValue(const QComboBox* box, ChoiceTable table) {
    return choiceValue(table, box->currentIndex());
}

QLabel* createLink(const QString& text, QWidget* parent) {
    return new LinkLabel(text, parent);
}

QPushButton* createSmallButton(const QString& text, const QString& purpose, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(purpose);
    button->setToolTip(purpose);
    // A push button in a QDialog is auto-default, so Return would click it while it has the focus;
    // this leaves Return to the dialog's default button.
    button->setAutoDefault(false);
    const QFontMetrics metrics(button->font());
    // At least two line heights wide: with a line of 16 and a text of 12 pixels, 28 is raised to
    // 32.
    button->setFixedWidth(
        std::max(metrics.horizontalAdvance(text) + metrics.height(), metrics.height() * 2));
    return button;
}

ButtonRow createButtonRow(const QString& acceptText, QWidget* parent) {
    ButtonRow row;
    row.widget = new QWidget(parent);
    row.accept = new QPushButton(acceptText, row.widget);
    row.accept->setObjectName(QStringLiteral("accept"));
    row.accept->setDefault(true);
    row.cancel = new QPushButton(translate(QStringLiteral("Cancel")), row.widget);
    row.cancel->setObjectName(QStringLiteral("cancel"));
    auto* box = new QHBoxLayout(row.widget);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(row.accept);
    box->addWidget(row.cancel);
    return row;
}

void layOutFormAndButtons(BaseDialog& dialog, QWidget* form, QWidget* buttons, bool growsDown) {
    // Fields named for what they hold are labelled so for screen readers.
    relateLabelsToNamedFields(form);
    const int margin = dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    const QSize formSize = form->sizeHint();
    const QSize buttonsSize = buttons->sizeHint();
    const int width = std::max(formSize.width(), buttonsSize.width()) + 2 * margin;
    // Has to come before the placing, which needs the final width to mirror and records the size
    // as the start of all growth. With margin 10, a form of 300 by 200 and buttons of 180 by 30,
    // the dialog is 320 by 260 and the buttons start at 130, 220.
    dialog.resize(width, formSize.height() + buttonsSize.height() + 3 * margin);
    placeAnchored(dialog, form, {margin, margin, width - 2 * margin, formSize.height()}, 0, 0, 100,
                  growsDown ? 100 : 0);
    placeAnchored(dialog, buttons,
                  {width - margin - buttonsSize.width(), 2 * margin + formSize.height(),
                   buttonsSize.width(), buttonsSize.height()},
                  100, 100, 0, 0);
}

void placeAnchored(BaseDialog& dialog, QWidget* control, const QRect& rect, int moveX, int moveY,
                   int sizeX, int sizeY) {
    QRect place = rect;
    if (dialog.layoutDirection() == Qt::RightToLeft) {
        // right() is the last pixel inside the rectangle, hence the 1: a block at 130, 180 wide,
        // in a dialog of 320 moves to 10.
        place.moveLeft(dialog.width() - rect.right() - 1);
        // The share of growth that was left on the right becomes the share on the left: 100 with
        // no widening turns into 0, and a block that widens by 100 stays at 0.
        moveX = 100 - moveX - sizeX;
    }
    control->setGeometry(place);
    dialog.anchor(control, moveX, moveY, sizeX, sizeY);
}

} // namespace tallux
