// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/calls/TransferDialog.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "data/Contact.h"
#include "data/ContactsStore.h"
#include "sip/CallQueries.h"
#include "ui/controls/AccessibleRoles.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Desktop.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace tallux {

namespace {

// Asks for a number and hands it, with the kind of transfer and the call id, to m_transferCall.
// openTransferDialog turns the contacts into entries, and transferLayout decides which buttons
// show. confirm() resolves the box's text to a number and closes the dialog.
// desktop.transferDialog points to the open dialog, and the close functions at the end decide by
// its mode and call id whether an event concerns it.
constexpr int kFontPixels = 16;
constexpr int kKeySize = 40;
constexpr int kNumberBoxWidth = 200;
// The keypad, row by row.
constexpr char kKeys[] = "123456789*0#";

} // namespace

// A first pass finds out whether a contact is starred, since that decides about the rest. Names
// and numbers are copied, so the dialog keeps no pointer to a Contact.
std::vector<TransferEntry> transferEntries(const std::vector<Contact*>& contacts) {
    const bool starredOnly =
        std::any_of(contacts.begin(), contacts.end(), [](const Contact* c) { return c->starred; });
    std::vector<TransferEntry> entries;
    for (const Contact* contact : contacts)
        if (!starredOnly || contact->starred)
            entries.push_back({contact->name, contact->number});
    return entries;
}

// A layout given by its title alone keeps the defaults: OK shown, no choice of kind.
TransferLayout transferLayout(TransferMode mode, bool attendedFeatureCode) {
    switch (mode) {
    case TransferMode::Blind:
        // OK is off and the choice is on, so the button clicked, not the dialog's mode, decides
        // the kind.
        if (attendedFeatureCode)
            return {translate(QStringLiteral("Call Transfer")), false, true};
        return {translate(QStringLiteral("Blind Transfer"))};
    case TransferMode::Attended:
        return {translate(QStringLiteral("Attended Transfer"))};
    case TransferMode::InviteToConference:
        return {translate(QStringLiteral("Invite to Conference"))};
    case TransferMode::Forward:
        break;
    }
    return {translate(QStringLiteral("Call Transfer"))};
}

// A chosen index outside the entries, such as -1, falls back to the typed text, so "  200 " gives
// "200". The result can be empty, which the caller must check.
QString transferNumber(const std::vector<TransferEntry>& entries, int chosen,
                       const QString& typed) {
    if (chosen >= 0 && chosen < int(entries.size()))
        return entries[size_t(chosen)].number;
    return typed.trimmed();
}

TransferDialog::TransferDialog(QWidget* parent, TransferMode mode, int callId,
                               std::vector<TransferEntry> entries, const QString& contactNumber,
                               bool attendedFeatureCode)
    : BaseDialog(parent, true), m_mode(mode), m_callId(callId), m_entries(std::move(entries)),
      m_transferCall(&transferCall) {
    setObjectName(QStringLiteral("transferDialog"));
    // close() also deletes the dialog, so the object must not be used once control is back in the
    // event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    const TransferLayout layout = transferLayout(mode, attendedFeatureCode);
    setWindowTitle(layout.title);
    buildControls(layout);
    // Adding items to an empty box selects the first one. This clears it, so that a contact is not
    // offered as the target by default.
    m_number->setCurrentIndex(-1);
    // An empty contactNumber selects nothing; if several entries share the number, the last one
    // stays selected.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!contactNumber.isEmpty() && m_entries[i].number == contactNumber)
            m_number->setCurrentIndex(int(i));
    m_number->setFocus();
}

void TransferDialog::buildControls(const TransferLayout& layout) {
    QFont large = font();
    large.setPixelSize(kFontPixels);

    m_number = new QComboBox(this);
    m_number->setObjectName(QStringLiteral("number"));
    m_number->setAccessibleName(translate(QStringLiteral("Number")));
    m_number->setEditable(true);
    // Enter must not add typed text to the list, because the items have to keep the same indexes
    // as m_entries.
    m_number->setInsertPolicy(QComboBox::NoInsert);
    // The dialog shows no label: screen readers get one.
    relateLabel(m_number, m_number->accessibleName());
    // Comes after setEditable and setAccessibleName, since it does nothing for a box without a
    // text field or a name.
    labelEditableText(m_number);
    m_number->setFont(large);
    m_number->setMinimumWidth(kNumberBoxWidth);
    for (const TransferEntry& entry : m_entries)
        m_number->addItem(entry.name, entry.number);

    auto* keypad = new QGridLayout;
    // Stops at the string's closing zero. Three keys go in a row: 0 has index 10, so it lands in
    // row 3, column 1, below the 8.
    for (int i = 0; kKeys[i]; ++i) {
        const QString key(QLatin1Char(kKeys[i]));
        auto* button = new QPushButton(key, this);
        button->setObjectName(QStringLiteral("key") + key);
        button->setAccessibleName(key);
        button->setFont(large);
        button->setFixedSize(kKeySize, kKeySize);
        button->setAutoDefault(false);
        // The caret stays in the number box while keys are clicked.
        button->setFocusPolicy(Qt::NoFocus);
        // insert() works at the caret and replaces selected text, as typing does.
        connect(button, &QPushButton::clicked, this,
                [this, key] { m_number->lineEdit()->insert(key); });
        keypad->addWidget(button, i / 3, i % 3);
    }

    const auto addButton = [this](const QString& name, const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAccessibleName(text);
        button->setAutoDefault(false);
        return button;
    };
    QPushButton* attended =
        addButton(QStringLiteral("attended"), translate(QStringLiteral("Attended Transfer")));
    QPushButton* blind =
        addButton(QStringLiteral("blind"), translate(QStringLiteral("Blind Transfer")));
    m_ok = addButton(QStringLiteral("ok"), translate(QStringLiteral("OK")));
    QPushButton* cancel = addButton(QStringLiteral("cancel"), translate(QStringLiteral("Cancel")));
    // All the buttons are always built; the layout only decides which of them show.
    attended->setVisible(layout.choice);
    blind->setVisible(layout.choice);
    m_ok->setVisible(layout.ok);
    m_ok->setDefault(layout.ok);
    connect(attended, &QPushButton::clicked, this, [this] { confirm(TransferMode::Attended); });
    connect(blind, &QPushButton::clicked, this, [this] { confirm(TransferMode::Blind); });
    // In the layout with a choice m_mode is still Blind, so a click that reached the hidden OK
    // would start a blind transfer nobody chose.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_ok->isVisible())
            confirm(m_mode);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* actions = new QVBoxLayout;
    for (QPushButton* button : {attended, blind, m_ok, cancel})
        actions->addWidget(button);
    actions->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(keypad);
    body->addSpacing(12);
    body->addLayout(actions, 1);
    auto* all = new QVBoxLayout(this);
    all->addWidget(m_number);
    all->addLayout(body);
    all->setSizeConstraint(QLayout::SetMinimumSize);
}

void TransferDialog::confirm(TransferMode mode) {
    // Looks up the text and not the current index, which can stay on an entry after its text was
    // edited. With an entry "Reception" for 200, that name picked or typed in full gives 200,
    // while "201" matches nothing and is used as typed.
    const int chosen = m_number->findText(m_number->currentText(), Qt::MatchExactly);
    const QString number = transferNumber(m_entries, chosen, m_number->currentText());
    // With no number the dialog stays open for another try.
    if (number.isEmpty())
        return;
    m_transferCall(mode, number, m_callId);
    close();
}

TransferDialog* openTransferDialog(Desktop& desktop, TransferMode mode, int callId,
                                   const QString& contactNumber) {
    closeTransferDialog(desktop);
    std::vector<TransferEntry> entries;
    // Without contacts the list is empty, and a number can still be typed.
    if (desktop.contacts)
        entries = transferEntries(desktop.contacts->rows());
    const SettingsStore& store = settingsStore();
    // The feature code counts only when it is both switched on and filled in.
    const bool featureCode = store.enableFeatureCodeAT && !store.featureCodeAT.isEmpty();
    auto* dialog = new TransferDialog(desktop.window, mode, callId, std::move(entries),
                                      contactNumber, featureCode);
    desktop.transferDialog = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

bool openTransferOfCurrentCall(Desktop& desktop, const QString& number) {
    const int callId = currentCallId();
    pjsua_call_info info;
    // The order matters: info holds nothing usable until stackCallInfo has succeeded.
    if (!stackCallInfo(callId, info) || isRingingIncoming(info) ||
        info.state == PJSIP_INV_STATE_DISCONNECTED)
        return false;
    openTransferDialog(desktop, TransferMode::Blind, callId, number);
    return true;
}

void closeTransferDialog(Desktop& desktop) {
    if (TransferDialog* dialog = desktop.transferDialog) {
        // Cleared before close(), so that whatever closing sets off no longer finds this dialog.
        desktop.transferDialog = nullptr;
        dialog->close();
    }
}

void closeTransferDialogOfCurrentCall(Desktop& desktop) {
    // A forward belongs to a ringing call and not to the current one, so it stays open.
    if (desktop.transferDialog && desktop.transferDialog->mode() != TransferMode::Forward)
        closeTransferDialog(desktop);
}

void closeForwardDialog(Desktop& desktop, int callId) {
    // The id must match too: when call 7 stops ringing, the forward of call 4 stays open.
    if (desktop.transferDialog && desktop.transferDialog->mode() == TransferMode::Forward &&
        desktop.transferDialog->callId() == callId)
        closeTransferDialog(desktop);
}

} // namespace tallux
