// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/AccountDialog.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/Accounts.h"
#include "sip/Network.h"
#include "sip/TlsTrust.h"
#include "ui/controls/DialogControls.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/dialogs/AccountRules.h"
#include "ui/dialogs/PasswordField.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Desktop.h"
#include "ui/shell/TestSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkInterface>
#include <QPushButton>
#include <QStyle>
#include <QWindow>

namespace tallux {

namespace {

// Edits one account: the constructor loads its record into m_record, builds the controls and fills
// them from it. Until Save, changes live only in the controls and in m_record, so Cancel drops
// them. On Save, readControls lays the controls' values over a copy of m_record, and accept checks
// the result before handing it to the save function for the local or a SIP account. The account
// number steers all this: it decides which fields are enabled and required, whether deletion goes
// ahead, and whether a refused server certificate can be shown.
QStringList localIpv4Addresses() {
    QStringList addresses;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            addresses << address.toString();
    }
    return addresses;
}

bool askYesNo(const QString& question, QWidget* parent) {
    // A scripted answer takes the place of the box, so nothing is shown and nothing waits for the
    // user.
    if (const std::optional<bool> answer = nextScriptedAnswer())
        return *answer;
    // No is the default button, so pressing Enter at once does not confirm; whatever else ends the
    // box also counts as no.
    return askMessageBox(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::No, parent) == QMessageBox::Yes;
}

} // namespace

AccountDialog::AccountDialog(Desktop& desktop, int number, QWidget* parent)
    : BaseDialog(parent, true), m_desktop(desktop), m_number(number) {
    setObjectName(QStringLiteral("accountDialog"));
    setWindowTitle(translate(QStringLiteral("Account")));
    // deleteAccount puts its question through this callable, with the dialog as the box's parent.
    ask = [this](const QString& question) {
        return askYesNo(question, this);
    };
    SettingsStore& store = settingsStore();
    // Loading is tried for every number. Where it fails, the local account keeps its number, while
    // any other number becomes a new account, so that saving does not go to a number that could
    // not be loaded.
    if (!store.loadAccount(m_number, m_record) && m_number != kLocalAccount)
        m_number = kNewAccount;
    // Credentials given on the command line live only in memory.
    if (m_number > 0 && m_number == store.accountId && !m_record.hasCredentials) {
        // Copied for the active account only, and only when its stored record has no credentials.
        // readControls marks the record as having them, so Save hands these on as the account's
        // own.
        m_record.username = store.account.username;
        m_record.password = store.account.password;
    }
    buildControls();
    fillControls();
}

void AccountDialog::buildControls() {
    auto* form = new QWidget(this);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    // The next free row of the grid. Rows made by addRow and those laid out by hand both advance
    // it, so the order of the calls is the order on screen.
    int r = 0;
    // Returns the row just used and moves on to the next. With the first field in row 0, Username
    // lands in row 3 and Domain in row 4, and those numbers place the stars beside them.
    auto addRow = [&](const QString& text, QWidget* field, const char* name) {
        field->setObjectName(QString::fromLatin1(name));
        field->setAccessibleName(text);
        auto* label = new QLabel(text, form);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
        return r++;
    };
    auto edit = [form] {
        return new QLineEdit(form);
    };
    auto combo = [form] {
        return new QComboBox(form);
    };

    addRow(translate(QStringLiteral("Account Name")), m_label = edit(), "label");
    addRow(translate(QStringLiteral("SIP Server")), m_server = edit(), "server");
    addRow(translate(QStringLiteral("SIP Proxy")), m_proxy = edit(), "proxy");
    const int userRow =
        addRow(translate(QStringLiteral("Username")), m_username = edit(), "username");
    const int domainRow = addRow(translate(QStringLiteral("Domain")), m_domain = edit(), "domain");
    // The stars stand in a third column of their own. They are made for every account;
    // fillControls hides them for the local one.
    m_requiredUser = new QLabel(QStringLiteral("*"), form);
    m_requiredDomain = new QLabel(QStringLiteral("*"), form);
    grid->addWidget(m_requiredUser, userRow, 2);
    grid->addWidget(m_requiredDomain, domainRow, 2);
    addRow(translate(QStringLiteral("Login")), m_authId = edit(), "authID");

    m_password = new PasswordField(form);
    m_password->setMaxLength(kMaxPasswordLength);
    m_password->setToolTip(
        translate(QStringLiteral("At most %1 characters")).arg(kMaxPasswordLength));
    const int passwordRow = addRow(translate(QStringLiteral("Password")), m_password, "password");
    m_displayPassword = createLink(translate(QStringLiteral("display password")), form);
    m_displayPassword->setObjectName(QStringLiteral("displayPassword"));
    grid->addWidget(m_displayPassword, passwordRow + 1, 1, Qt::AlignRight);
    // The link took the row after the password without addRow, so the counter is moved past it:
    // password in row 6, link in row 7, Display Name in row 8.
    ++r;
    connect(m_displayPassword, &QLabel::linkActivated, this, &AccountDialog::revealPassword);
    // The link is hidden while a stored password is held and after a reveal. Once the field is
    // emptied, what is typed next is new, so the link is offered again.
    connect(m_password, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            m_displayPassword->show();
    });

    addRow(translate(QStringLiteral("Display Name")), m_displayName = edit(), "displayName");
    addRow(translate(QStringLiteral("Dialing Prefix")), m_dialingPrefix = edit(), "dialingPrefix");
    addRow(translate(QStringLiteral("Dial Plan")), m_dialPlan = edit(), "dialPlan");
    addRow(translate(QStringLiteral("Voicemail number")), m_voicemailNumber = edit(),
           "voicemailNumber");
    addRow(translate(QStringLiteral("Hide Caller ID")), m_hideCallerId = combo(), "hideCID");
    addRow(translate(QStringLiteral("Media Encryption")), m_mediaEncryption = combo(), "SRTP");
    addRow(translate(QStringLiteral("Transport")), m_transport = combo(), "transport");
    addRow(translate(QStringLiteral("Public Address")), m_publicAddress = combo(), "publicAddr");
    // The list offers only this machine's addresses; a public address, such as a router's, has to
    // be typed. fillControls also relies on this to show an address that is not in the list.
    m_publicAddress->setEditable(true);

    // Two fields share this row, which addRow cannot do, so their names, accessible names and
    // label buddies are set by hand.
    m_registerRefresh = edit();
    m_registerRefresh->setObjectName(QStringLiteral("registerRefresh"));
    m_registerRefresh->setAccessibleName(translate(QStringLiteral("Register Refresh")));
    m_keepAlive = edit();
    m_keepAlive->setObjectName(QStringLiteral("keepAlive"));
    m_keepAlive->setAccessibleName(translate(QStringLiteral("Keep-Alive")));
    // Room for seven digits, plus one text height to spare for the frame and margins, measured in
    // the field's own font.
    const int numberWidth =
        m_keepAlive->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
        m_keepAlive->fontMetrics().height();
    m_registerRefresh->setMaximumWidth(numberWidth);
    m_keepAlive->setMaximumWidth(numberWidth);
    auto* refreshLabel = new QLabel(translate(QStringLiteral("Register Refresh")), form);
    refreshLabel->setBuddy(m_registerRefresh);
    auto* keepAliveLabel = new QLabel(translate(QStringLiteral("Keep-Alive")), form);
    keepAliveLabel->setBuddy(m_keepAlive);
    auto* timers = new QHBoxLayout;
    timers->addWidget(m_registerRefresh);
    timers->addStretch();
    timers->addWidget(keepAliveLabel);
    timers->addWidget(m_keepAlive);
    grid->addWidget(refreshLabel, r, 0);
    grid->addLayout(timers, r++, 1);

    auto check = [form](const QString& text, const char* name) {
        auto* box = new QCheckBox(text, form);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    m_publish = check(translate(QStringLiteral("Publish Presence")), "publish");
    m_allowRewrite = check(translate(QStringLiteral("Allow IP Rewrite")), "allowRewrite");
    m_ice = check(translate(QStringLiteral("ICE")), "ICE");
    m_noSessionTimers =
        check(translate(QStringLiteral("Disable Session Timers")), "disableSessionTimer");
    m_subscribeMwi =
        check(translate(QStringLiteral("Subscribe to message waiting")), "subscribeMWI");
    m_subscribeMwi->setToolTip(
        translate(QStringLiteral("Ask the server for the voicemail box's messages, also without a "
                                 "voicemail number")));
    auto* checks = new QGridLayout;
    checks->addWidget(m_publish, 0, 0);
    checks->addWidget(m_allowRewrite, 0, 1);
    checks->addWidget(m_ice, 1, 0);
    checks->addWidget(m_noSessionTimers, 1, 1);
    checks->addWidget(m_subscribeMwi, 2, 0, 1, 2);
    // Spans all three columns, the stars' column included, so the check boxes get the full width
    // of the form.
    grid->addLayout(checks, r++, 0, 1, 3);

    // The TLS server certificate trusted for this account, if any.
    auto* certificateLabel = new QLabel(translate(QStringLiteral("TLS Certificate")), form);
    m_certificate = new QLabel(form);
    m_certificate->setObjectName(QStringLiteral("tlsCertificate"));
    m_certificate->setTextInteractionFlags(Qt::TextSelectableByMouse);
    certificateLabel->setBuddy(m_certificate);
    m_certificate->setAccessibleName(certificateLabel->text());
    m_forgetCertificate = createLink(translate(QStringLiteral("Forget")), form);
    m_forgetCertificate->setObjectName(QStringLiteral("forgetCertificate"));
    m_showCertificate = createLink(translate(QStringLiteral("Show Certificate...")), form);
    m_showCertificate->setObjectName(QStringLiteral("showCertificate"));
    connect(m_forgetCertificate, &QLabel::linkActivated, this, [this] {
        // Clears the certificate in the dialog's copy only. readControls starts from that copy, so
        // the removal goes along with Save and is forgotten on Cancel.
        m_record.tlsCertificate.clear();
        showPinnedCertificate();
    });
    connect(m_showCertificate, &QLabel::linkActivated, this, [this] {
        // Asked again at the click, because the refused certificate seen when the link was shown
        // may be gone by now.
        if (refusedServerCertificate() && m_desktop.window)
            m_desktop.window->openCertificateDialog(*refusedServerCertificate());
    });
    auto* certificateRow = new QHBoxLayout;
    certificateRow->addWidget(m_certificate, 1);
    certificateRow->addWidget(m_forgetCertificate);
    certificateRow->addWidget(m_showCertificate);
    grid->addWidget(certificateLabel, r, 0);
    grid->addLayout(certificateRow, r++, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    // The same choice lists are used again to select a value in fillControls and to read it back
    // in readControls, so the entries must stay in the order of their list.
    fillChoices(m_hideCallerId, hideCallerIdChoices());
    fillChoices(m_mediaEncryption, mediaEncryptionChoices());
    fillChoices(m_transport, transportChoices());
    // Has to stay the first entry: fillControls selects index 0 for an account without an address
    // of its own.
    m_publicAddress->addItem(translate(QStringLiteral("Auto")));
    m_publicAddress->addItems(localIpv4Addresses());

    // Below the form: "Delete Account" at the left, the buttons at the right.
    auto* bottom = new QWidget(this);
    m_delete = createLink(translate(QStringLiteral("Delete Account")), bottom);
    m_delete->setObjectName(QStringLiteral("deleteAccount"));
    connect(m_delete, &QLabel::linkActivated, this, &AccountDialog::deleteAccount);
    const ButtonRow buttons = createButtonRow(translate(QStringLiteral("Save")), bottom);
    connect(buttons.accept, &QPushButton::clicked, this, &AccountDialog::accept);
    // Cancel saves nothing: the record changed in the dialog goes away with it.
    connect(buttons.cancel, &QPushButton::clicked, this, &AccountDialog::reject);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->addWidget(m_delete);
    bottomRow->addStretch();
    bottomRow->addWidget(buttons.widget);
    // The tab order ends with the buttons, as a person reads the dialog.
    setTabOrder(m_noSessionTimers, m_subscribeMwi);
    setTabOrder(m_subscribeMwi, m_forgetCertificate);
    setTabOrder(m_forgetCertificate, m_showCertificate);
    setTabOrder(m_showCertificate, m_delete);
    layOutFormAndButtons(*this, form, bottom);
}

void AccountDialog::fillControls() {
    const SettingsStore& store = settingsStore();
    const AccountRecord& a = m_record;
    const bool local = m_number == kLocalAccount;
    m_requiredUser->setVisible(!local);
    m_requiredDomain->setVisible(!local);
    // Said, not only starred: a screen reader reads the description.
    const QString required = local ? QString() : translate(QStringLiteral("Required"));
    // The casts give the braced list one element type; the two fields are handled as plain widgets
    // here.
    for (QWidget* field : {static_cast<QWidget*>(m_username), static_cast<QWidget*>(m_domain)})
        field->setAccessibleDescription(required);
    m_requiredUser->setAccessibleName(translate(QStringLiteral("Required")));
    m_requiredDomain->setAccessibleName(translate(QStringLiteral("Required")));
    // The local account registers nowhere, so it has no voicemail box.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_server, m_registerRefresh, m_keepAlive, m_publish,
                                         m_allowRewrite, m_voicemailNumber, m_subscribeMwi})
        control->setEnabled(!local);

    m_label->setText(a.label);
    m_server->setText(a.server);
    m_proxy->setText(a.proxy);
    m_username->setText(a.username);
    m_domain->setText(a.domain);
    m_authId->setText(a.authID);
    m_password->setStoredPassword(a.password);
    m_displayName->setText(a.displayName);
    m_dialingPrefix->setText(a.dialingPrefix);
    m_dialPlan->setText(a.dialPlan);
    m_voicemailNumber->setText(a.voicemailNumber);
    selectChoice(m_hideCallerId, hideCallerIdChoices(), a.hideCID);
    // Another encryption value keeps the first entry selected, as filled.
    selectChoice(m_mediaEncryption, mediaEncryptionChoices(), a.SRTP,
                 m_mediaEncryption->currentIndex());
    selectChoice(m_transport, transportChoices(), a.transport);

    // STUN counts as in use only when it is switched on and a server is given; switched on with an
    // empty server, the address field stays open for editing.
    const bool stunInUse = store.enableSTUN && !store.STUN.isEmpty();
    m_publicAddress->setEnabled(!stunInUse);
    // Auto is the starting point, also while STUN disables the field; a stored address then
    // replaces it only if the field can be used.
    m_publicAddress->setCurrentIndex(0);
    if (!stunInUse && !a.publicAddr.isEmpty())
        m_publicAddress->setEditText(closestLocalAddress(a.publicAddr));

    m_registerRefresh->setText(QString::number(a.registerRefresh));
    m_keepAlive->setText(QString::number(a.keepAlive));
    m_publish->setChecked(a.publish);
    m_allowRewrite->setChecked(a.allowRewrite);
    m_ice->setChecked(a.ICE);
    m_noSessionTimers->setChecked(a.disableSessionTimer);
    m_subscribeMwi->setChecked(a.subscribeMWI);

    // A stored password can never be shown; what is typed can.
    m_displayPassword->setVisible(!m_password->holdsStoredPassword());
    m_delete->setVisible(deleteOffered(m_number, a));
    // Needs the number and the record settled, as the constructor has done by now. The Forget link
    // calls it again after clearing the certificate.
    showPinnedCertificate();
}

void AccountDialog::showPinnedCertificate() {
    const QString& pin = m_record.tlsCertificate;
    // The first and last bytes tell certificates apart; the whole is the tip.
    constexpr int kShownStart = 6 * 3 - 1;
    // Counts three characters a byte, two digits and a separator, less the separator after the
    // last one: six bytes make 17 characters at the start, three make 8 at the end.
    constexpr int kShownEnd = 3 * 3 - 1;
    m_certificate->setText(pin.isEmpty() ? translate(QStringLiteral("None"))
                                         : pin.left(kShownStart) + QStringLiteral(" \u2026 ") +
                                               pin.right(kShownEnd));
    m_certificate->setToolTip(pin);
    m_certificate->setAccessibleDescription(pin);
    m_forgetCertificate->setVisible(!pin.isEmpty());
    // The refused certificate is not tied to an account number here, so the link is offered only
    // when this dialog edits the account now in use; a new or the local account never gets it.
    const bool active = m_number > 0 && m_number == settingsStore().accountId;
    m_showCertificate->setVisible(active && refusedServerCertificate().has_value());
}

AccountRecord AccountDialog::readControls() const {
    // Starting from the loaded record keeps what has no field of its own, such as the trusted
    // certificate, or its removal by Forget.
    AccountRecord a = m_record;
    a.label = m_label->text().trimmed();
    a.server = m_server->text().trimmed();
    a.proxy = m_proxy->text().trimmed();
    a.username = m_username->text().trimmed();
    a.domain = m_domain->text().trimmed();
    a.authID = m_authId->text().trimmed();
    a.password = m_password->password().trimmed();
    a.displayName = m_displayName->text().trimmed();
    a.dialingPrefix = m_dialingPrefix->text().trimmed();
    a.dialPlan = m_dialPlan->text().trimmed();
    a.voicemailNumber = m_voicemailNumber->text().trimmed();
    a.hideCID = chosenValue(m_hideCallerId, hideCallerIdChoices());
    a.SRTP = chosenValue(m_mediaEncryption, mediaEncryptionChoices());
    a.transport = chosenValue(m_transport, transportChoices());
    // While STUN disables the field it shows Auto, not the stored address. Reading it then would
    // wipe that address, so the record's value is kept.
    if (m_publicAddress->isEnabled()) {
        const QString address = m_publicAddress->currentText().trimmed();
        // An empty address stands for Auto. The comparison uses the translated word, as
        // buildControls put it in the list, so typing that word by hand means the same.
        a.publicAddr = address == translate(QStringLiteral("Auto")) ? QString() : address;
    }
    a.hasCredentials = true;
    // Neither number field has a validator, so any text can arrive here. It is parsed first, and
    // then savedRegisterRefresh and savedKeepAlive settle the number that is stored.
    a.registerRefresh = savedRegisterRefresh(parseProfileInt(m_registerRefresh->text()));
    a.keepAlive = savedKeepAlive(parseProfileInt(m_keepAlive->text()));
    a.publish = m_publish->isChecked();
    a.allowRewrite = m_allowRewrite->isChecked();
    a.ICE = m_ice->isChecked();
    a.disableSessionTimer = m_noSessionTimers->isChecked();
    a.subscribeMWI = m_subscribeMwi->isChecked();
    return a;
}

void AccountDialog::accept() {
    const AccountRecord record = readControls();
    // The check sees the trimmed values, so a user name of spaces only arrives as empty.
    if (requiredFieldsMissing(m_number, record)) {
        m_desktop.showError(translate(QStringLiteral("Please fill out all required fields.")) +
                            u' ' +
                            translate(QStringLiteral(
                                "Ask your SIP provider how to configure the account correctly.")));
        // The dialog stays open with everything typed still in place, and nothing has been saved.
        return;
    }
    // Out of sight before the saving starts, so the dialog does not stand on the screen while that
    // work runs.
    hide();
    // A new account goes the second way too, under kNewAccount as its number.
    if (m_number == kLocalAccount)
        saveLocalAccount(record);
    else
        saveSipAccount(m_number, record);
    BaseDialog::accept();
}

void AccountDialog::deleteAccount() {
    // A number below 1 ends here without a question. Answering no leaves the dialog open and
    // unchanged.
    if (m_number < 1 || !ask(translate(QStringLiteral("Are you sure you want to delete?"))))
        return;
    hide();
    deleteSipAccount(m_number);
    // Calls the base class on purpose: this class's own accept would read the controls and save
    // the account that was just deleted.
    BaseDialog::accept();
}

void AccountDialog::revealPassword() {
    // The link goes only when the field did reveal its text; otherwise it stays for another try.
    if (m_password->reveal())
        m_displayPassword->hide();
}

void AccountDialog::focusPassword() {
    raise();
    activateWindow();
    m_password->setFocus(Qt::OtherFocusReason);
    // Puts the cursor behind the last character, so typing goes on from there. The cast is needed
    // because Qt 6 string sizes are wider than the int taken here.
    m_password->setCursorPosition(int(m_password->text().size()));
}

// A press that no control took (the background, a label) moves the dialog,
// as its title bar does.
void AccountDialog::mousePressEvent(QMouseEvent* event) {
    // There is no window handle before the native window exists; such a press, like one of another
    // mouse button, goes to the base class.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        // The window system carries out the move itself. This also works on Wayland, where a
        // program cannot place its own windows.
        windowHandle()->startSystemMove();
        return;
    }
    BaseDialog::mousePressEvent(event);
}

} // namespace tallux
