// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A password field that never shows a stored password. While untouched it
// holds a stand-in of fixed length, the stored password kept aside, so
// neither the password nor its length reaches the screen, the clipboard or
// the accessibility tree; the first edit replaces the whole stand-in with
// what was typed. Only typed text can be shown in the clear. Window thread.
#include <QLineEdit>

namespace tallux {

class PasswordField : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordField(QWidget* parent = nullptr);

    // Shows a stored password as dots (an empty one as an empty field).
    void setStoredPassword(const QString& password);
    bool holdsStoredPassword() const { return !m_stored.isEmpty(); }
    // The stored password while untouched, else what was typed.
    QString password() const;
    // Shows the typed text in the clear, the caret at its end; false (and
    // nothing shown) while the field holds a stored password.
    bool reveal();

private:
    void edited(const QString& text);

    QString m_stored;
};

} // namespace tallux
