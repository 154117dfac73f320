// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/PasswordField.h"

namespace tallux {

namespace {
// A character nobody types, as many as no password's length tells.
constexpr QChar kStandIn = QChar(0xE000);
constexpr int kStandInLength = 8;
} // namespace

PasswordField::PasswordField(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    connect(this, &QLineEdit::textEdited, this, &PasswordField::edited);
    // Emptied, the field masks again what is typed next.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            setEchoMode(QLineEdit::Password);
    });
}

void PasswordField::setStoredPassword(const QString& password) {
    m_stored = password;
    setEchoMode(QLineEdit::Password);
    setText(password.isEmpty() ? QString() : QString(kStandInLength, kStandIn));
}

QString PasswordField::password() const {
    return holdsStoredPassword() ? m_stored : text();
}

bool PasswordField::reveal() {
    if (holdsStoredPassword())
        return false;
    setEchoMode(QLineEdit::Normal);
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(int(text().size()));
    return true;
}

// Whatever the edit was (a key, a paste, a deletion), what remains of the
// stand-in goes: the stored password is replaced, never extended.
void PasswordField::edited(const QString& text) {
    m_stored.clear();
    if (!text.contains(kStandIn))
        return;
    QString typed = text;
    typed.remove(kStandIn);
    setText(typed); // also forgets the undo steps back to the stand-in
}

} // namespace tallux
