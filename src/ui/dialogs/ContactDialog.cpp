// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/ContactDialog.h"

#include "app/Translate.h"
#include "data/ContactsStore.h"
#include "ui/controls/Icons.h"
#include "ui/dialogs/ContactDialogRules.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstring>

namespace tallux {

namespace {

// Fills, follows and stores one contact in a dialog that is kept and shown again. open() copies
// the contact into the edits and remembers its number, names and phone. While the user types,
// namesChanged() and phoneChanged() compare Name and Number with the remembered values and rewrite
// them when they still agree. confirm() reads the edits back through contact(), asks about a
// number already in use and hands the result to the store. The line edits, m_fields and
// kContactTexts are tied together by the field names.
constexpr int kIconSize = 32;
constexpr int kCommentLines = 3;

// One line of the form: the field name and the English label that goes with it.
struct FieldRow {
    // Serves as the edit's object name, as its name in m_fields and as the name textOf() looks
    // for, so it must be spelled as in kContactTexts.
    const char* field;
    const char* title;
};

// The fields below Name and Number, in the dialog's order.
// clang-format off
constexpr FieldRow kLowerFields[] = {
    {"firstname", "First Name"},
    {"lastname", "Last Name"},
    {"organization", "Organization"},
    {"phone", "Phone Number"},
    {"mobile", "Mobile Number"},
    {"homephone", "Home Number"},
    {"email", "E-mail Address"},
    {"address", "Address"},
    {"city", "City"},
    {"state", "State"},
    {"zip", "Postal Code"},
};
// clang-format on

QString* textOf(Contact& contact, const char* field) {
    // Finds the text member by its field name, so that one loop can fill or read all the line
    // edits.
    for (const ContactText& text : kContactTexts)
        if (std::strcmp(text.field, field) == 0)
            return &(contact.*text.member);
    // Callers here use the result without a check, so a name in m_fields must have its entry in
    // kContactTexts.
    return nullptr;
}

} // namespace

// Builds the controls once; the values come later with open().
ContactDialog::ContactDialog(ContactsStore& store,
                             std::function<bool(const QString&, const QString&)> ask,
                             QWidget* parent)
    : BaseDialog(parent, true), m_store(store), m_ask(std::move(ask)) {
    setObjectName(QStringLiteral("contactDialog"));
    setWindowTitle(translate(QStringLiteral("Contact")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(this);
    icon->setPixmap(
        programIcon(kIconContact).pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    m_starred = new QCheckBox(translate(QStringLiteral("Starred")), this);
    m_starred->setObjectName(QStringLiteral("starred"));
    m_presence = new QCheckBox(translate(QStringLiteral("Presence Subscription")), this);
    m_presence->setObjectName(QStringLiteral("presence"));

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds a label and its edit as the next grid row and enters the edit in m_fields. The pointer
    // to the name is kept, not a copy, so the name must be a string that lives as long as the
    // dialog, as a literal does.
    auto addField = [&](const char* field, const char* title) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(field));
        auto* label = new QLabel(translate(QString::fromLatin1(title)), this);
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
        m_fields.emplace_back(field, edit);
    };
    addField("name", "Name");
    addField("number", "Number");
    // Has no label, so it takes the second column alone, between Number and the lower fields.
    grid->addWidget(m_presence, row++, 1);
    for (const FieldRow& lower : kLowerFields)
        addField(lower.field, lower.title);
    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("comment"));
    // Tab would otherwise be typed into the comment and hold the keyboard there.
    m_comment->setTabChangesFocus(true);
    m_comment->setFixedHeight(m_comment->fontMetrics().lineSpacing() * kCommentLines + 12);
    auto* commentLabel = new QLabel(translate(QStringLiteral("Comment")), this);
    commentLabel->setBuddy(m_comment);
    m_comment->setAccessibleName(commentLabel->text());
    grid->addWidget(commentLabel, row, 0, Qt::AlignTop);
    grid->addWidget(m_comment, row, 1);
    grid->setColumnStretch(1, 1);

    auto* ok = new QPushButton(translate(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(m_starred, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Connected last because field() finds an edit only after addField() has entered it.
    // textChanged also fires for setText(), which is why open() needs m_filling.
    connect(field("firstname"), &QLineEdit::textChanged, this, &ContactDialog::namesChanged);
    connect(field("lastname"), &QLineEdit::textChanged, this, &ContactDialog::namesChanged);
    connect(field("phone"), &QLineEdit::textChanged, this, &ContactDialog::phoneChanged);
    setMinimumWidth(sizeHint().width());
}

// Returns nullptr for an unknown name; the comment and the check boxes are not in m_fields and are
// not found here.
QLineEdit* ContactDialog::field(const char* name) const {
    for (const auto& [field, edit] : m_fields)
        if (std::strcmp(field, name) == 0)
            return edit;
    return nullptr;
}

void ContactDialog::open(const Contact& contact) {
    // Keeps the two followers quiet: halfway through the loop, First Name would be new and Last
    // Name still that of the contact shown before.
    m_filling = true;
    m_number = contact.number;
    m_first = contact.firstname;
    m_last = contact.lastname;
    m_phone = contact.phone;
    // textOf() gives writable pointers and so needs a contact that is not const.
    Contact source = contact;
    for (const auto& [name, edit] : m_fields)
        edit->setText(*textOf(source, name));
    m_comment->setPlainText(contact.comment);
    m_starred->setChecked(contact.starred);
    m_presence->setChecked(contact.presence);
    m_filling = false;
    show();
    raise();
    activateWindow();
    field("name")->setFocus(Qt::OtherFocusReason);
}

void ContactDialog::namesChanged() {
    if (m_filling)
        return;
    const QString first = field("firstname")->text();
    const QString last = field("lastname")->text();
    // Setting Name does not come back here, since just First and Last Name are connected to this
    // slot.
    if (std::optional<QString> name =
            nameForNames(field("name")->text(), m_first, m_last, first, last))
        field("name")->setText(*name);
    // Remembered even when Name was left alone, so Name can begin to follow later: with Name
    // "Bob", typing First Name up to "Bob" changes nothing, and then "S" in Last Name gives "Bob
    // S".
    m_first = first;
    m_last = last;
}

void ContactDialog::phoneChanged() {
    if (m_filling)
        return;
    const QString phone = field("phone")->text();
    // For a new contact both are empty and therefore equal, so Number grows with Phone from the
    // first digit.
    if (std::optional<QString> number = numberForPhone(field("number")->text(), m_phone, phone))
        field("number")->setText(*number);
    m_phone = phone;
}

Contact ContactDialog::contact() const {
    Contact contact;
    for (const auto& [name, edit] : m_fields)
        *textOf(contact, name) = edit->text().trimmed();
    contact.comment = m_comment->toPlainText().trimmed();
    contact.starred = m_starred->isChecked();
    contact.presence = m_presence->isChecked();
    return contact;
}

bool ContactDialog::confirm() {
    const Contact values = contact();
    // The value is trimmed, so a number of spaces counts as empty too.
    if (values.number.isEmpty()) {
        field("number")->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A number left unchanged would find the contact being edited, so the store is searched only
    // for a new or changed one. Changing "100" to "200" asks if "200" is taken; No leaves the
    // dialog open.
    if ((m_number.isEmpty() || m_number != values.number) &&
        m_store.findContactByNumber(values.number) &&
        !m_ask(translate(QStringLiteral("Contact already exists")),
               translate(QStringLiteral(
                   "Contact with the same number already exists. Do you want to overwrite?"))))
        return false;
    // Names the values contact() fills: the thirteen line edits, the comment and the two boxes.
    static const QStringList fields = {
        QStringLiteral("name"),     QStringLiteral("number"),       QStringLiteral("firstname"),
        QStringLiteral("lastname"), QStringLiteral("organization"), QStringLiteral("phone"),
        QStringLiteral("mobile"),   QStringLiteral("homephone"),    QStringLiteral("email"),
        QStringLiteral("address"),  QStringLiteral("city"),         QStringLiteral("state"),
        QStringLiteral("zip"),      QStringLiteral("comment"),      QStringLiteral("presence"),
        QStringLiteral("starred")};
    // The old number goes along because the values may already carry a new one.
    if (!m_store.addContact(values, true, false, &fields, m_number, true))
        return false;
    hide();
    return true;
}

} // namespace tallux
