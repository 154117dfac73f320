// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The transfer dialog: the number a call is transferred, invited or
// forwarded to, picked from the contacts or typed (a keypad helps), then
// handed to transferCall. At most one is open, a child of the main window;
// it closes when the call window's current call changes or ends (a forward
// of a ringing call, when that call stops ringing). Window thread only.
#include "sip/TransferCall.h"
#include "ui/controls/BaseDialog.h"

#include <functional>
#include <vector>

class QComboBox;
class QPushButton;

namespace tallux {

struct Contact;
struct Desktop;

// An entry of the number box: the contact's name shown, its number kept.
struct TransferEntry {
    QString name;
    QString number;

    bool operator==(const TransferEntry&) const = default;
};
// The contacts in list order; only the starred ones when any is starred.
std::vector<TransferEntry> transferEntries(const std::vector<Contact*>& contacts);

// The dialog's title and buttons for a mode: OK, or (a blind transfer with an
// attended-transfer feature code set) the choice of both kinds.
struct TransferLayout {
    QString title;
    bool ok = true;
    bool choice = false;

    bool operator==(const TransferLayout&) const = default;
};
TransferLayout transferLayout(TransferMode mode, bool attendedFeatureCode);

// The number to transfer to: the chosen entry's number (-1: none chosen),
// else the typed text without spaces around it.
QString transferNumber(const std::vector<TransferEntry>& entries, int chosen, const QString& typed);

class TransferDialog : public BaseDialog {
    Q_OBJECT
public:
    // What confirming runs (tests record it).
    using Transfer = std::function<bool(TransferMode mode, const QString& number, int callId)>;

    // `callId` is the call to forward (mode Forward); `contactNumber` selects
    // that contact's entry.
    TransferDialog(QWidget* parent, TransferMode mode, int callId,
                   std::vector<TransferEntry> entries, const QString& contactNumber,
                   bool attendedFeatureCode);

    TransferMode mode() const { return m_mode; }
    int callId() const { return m_callId; }
    QComboBox* numberBox() const { return m_number; }
    void setTransfer(Transfer transfer) { m_transferCall = std::move(transfer); }

private:
    void buildControls(const TransferLayout& layout);
    void confirm(TransferMode mode);

    TransferMode m_mode;
    int m_callId;
    std::vector<TransferEntry> m_entries;
    Transfer m_transferCall;
    QComboBox* m_number = nullptr;
    QPushButton* m_ok = nullptr;
};

// Opens the dialog in front, in place of one that is open; the number box
// lists the contacts.
TransferDialog* openTransferDialog(Desktop& desktop, TransferMode mode, int callId = -1,
                                   const QString& contactNumber = {});
// Opens the dialog on the number when the call window's current tab holds a
// call in progress; false, and nothing opened, otherwise.
bool openTransferOfCurrentCall(Desktop& desktop, const QString& number);
void closeTransferDialog(Desktop& desktop);
// The call window's current call changed or ended.
void closeTransferDialogOfCurrentCall(Desktop& desktop);
// The call stopped ringing: forwarding it is over.
void closeForwardDialog(Desktop& desktop, int callId);

} // namespace tallux
