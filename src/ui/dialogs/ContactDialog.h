// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The contact dialog: the fields of one contact, Starred and Presence
// Subscription. Made once with the contacts page and shown or hidden. Name
// follows First and Last Name and Number follows Phone while they still say
// what was typed there; OK asks before taking the number of another contact
// and stores the contact (merged into the contacts of its old number).
// Window thread only.
#include "data/Contact.h"
#include "ui/controls/BaseDialog.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace tallux {

class ContactsStore;

class ContactDialog final : public BaseDialog {
    Q_OBJECT
public:
    // `ask` puts the duplicate-number question (Yes/No, No the default).
    ContactDialog(ContactsStore& store,
                  std::function<bool(const QString& title, const QString& text)> ask,
                  QWidget* parent = nullptr);

    // Fills every field from the contact (empty for Add), remembers the
    // number, names and phone it was filled with, and shows the dialog in
    // front with the focus in Name.
    void open(const Contact& contact);
    // Stores the contact (OK); false when the dialog stays open.
    bool confirm();

    QLineEdit* field(const char* name) const;
    QPlainTextEdit* comment() const { return m_comment; }
    QCheckBox* starred() const { return m_starred; }
    QCheckBox* presence() const { return m_presence; }
    // The contact as the fields say (trimmed).
    Contact contact() const;

private:
    void namesChanged();
    void phoneChanged();

    ContactsStore& m_store;
    std::function<bool(const QString&, const QString&)> m_ask;
    QCheckBox* m_starred = nullptr;
    QCheckBox* m_presence = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    std::vector<std::pair<const char*, QLineEdit*>> m_fields;
    QString m_number;
    QString m_first;
    QString m_last;
    QString m_phone;
    bool m_filling = false;
};

} // namespace tallux
