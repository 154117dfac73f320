// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/MessageBoxes.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "ui/controls/QtTranslation.h"

#include <QAbstractButton>

#include <memory>

namespace tallux {

namespace {

// The buttons' names in the language pack, for a system without Qt's own
// catalogue of its language.
void nameButtons(QMessageBox& box) {
    // Buttons outside these six are not looked up, so a box created with another standard button
    // keeps Qt's own text on it.
    static const struct {
        QMessageBox::StandardButton button;
        const char* english;
    } kNames[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "Cancel"}, {QMessageBox::Yes, "Yes"},
        {QMessageBox::No, "No"}, {QMessageBox::Retry, "Retry"},   {QMessageBox::Close, "Close"},
    };
    for (const auto& name : kNames) {
        QAbstractButton* button = box.button(name.button);
        // The box has only the buttons it was created with: for Yes and No, four of the six
        // lookups give null.
        if (!button)
            continue;
        const QString english = QString::fromLatin1(name.english);
        const QString translated = translate(english);
        // A name that comes back unchanged leaves the button alone, with the text and mnemonic Qt
        // gave it.
        if (translated != english)
            button->setText(translated);
    }
}

} // namespace

QMessageBox* createMessageBox(QMessageBox::Icon icon, const QString& text,
                              QMessageBox::StandardButtons buttons, QWidget* parent) {
    // The text goes in only after the format is set below; until then Qt would guess from its
    // content whether it is rich text.
    auto* box = new QMessageBox(icon, QString::fromLatin1(kBrandName), QString(), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    if (!qtTranslationLoaded())
        nameButtons(*box);
    return box;
}

QMessageBox::StandardButton askMessageBox(QMessageBox::Icon icon, const QString& text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton,
                                          QWidget* parent, const QString& detail) {
    std::unique_ptr<QMessageBox> box(createMessageBox(icon, text, buttons, parent));
    box->setDefaultButton(defaultButton);
    if (!detail.isEmpty())
        box->setDetailedText(detail); // shown as plain text
    box->setWindowModality(Qt::ApplicationModal);
    // exec() returns the value of the button pressed. Escape counts as the box's escape button, so
    // in a box with Yes and No it answers No.
    return QMessageBox::StandardButton(box->exec());
}

void showMessageBoxWithoutWaiting(QMessageBox::Icon icon, const QString& text, QWidget* parent) {
    QMessageBox* box = createMessageBox(icon, text, QMessageBox::Ok, parent);
    // No caller keeps a pointer to this box, so closing it has to free it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace tallux
