// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The account dialog: one SIP account ([Account1] ...), a new one, or the
// local account for calls by IP address ([Account0]). Save writes the
// account and applies it to the running engine (a SIP account becomes the
// active one and registers again; the local account is replaced); the
// "Delete Account" link removes it and renumbers the later ones. A stored
// password is never shown. Window thread only.
#include "app/AccountRecord.h"
#include "ui/controls/BaseDialog.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tallux {

class PasswordField;
struct Desktop;

class AccountDialog : public BaseDialog {
    Q_OBJECT
public:
    // `number`: 1, 2, ... a SIP account (one that does not load opens as a
    // new account), kNewAccount, or kLocalAccount.
    AccountDialog(Desktop& desktop, int number, QWidget* parent = nullptr);

    int number() const { return m_number; }
    // The password field gets the focus with the caret at its end (after
    // the registrar refused the password).
    void focusPassword();
    PasswordField* passwordField() const { return m_password; }

    // Asks a Yes/No question; true for Yes. Tests answer it themselves.
    std::function<bool(const QString& question)> ask;

public slots:
    void accept() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildControls();
    void fillControls();
    AccountRecord readControls() const;
    void deleteAccount();
    void revealPassword();
    void showPinnedCertificate();

    Desktop& m_desktop;
    int m_number;
    AccountRecord m_record;

    QLineEdit* m_label = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_proxy = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_domain = nullptr;
    QLineEdit* m_authId = nullptr;
    PasswordField* m_password = nullptr;
    QLabel* m_displayPassword = nullptr;
    QLineEdit* m_displayName = nullptr;
    QLineEdit* m_dialingPrefix = nullptr;
    QLineEdit* m_dialPlan = nullptr;
    QLineEdit* m_voicemailNumber = nullptr;
    QComboBox* m_hideCallerId = nullptr;
    QComboBox* m_mediaEncryption = nullptr;
    QComboBox* m_transport = nullptr;
    QComboBox* m_publicAddress = nullptr;
    QLineEdit* m_registerRefresh = nullptr;
    QLineEdit* m_keepAlive = nullptr;
    QCheckBox* m_publish = nullptr;
    QCheckBox* m_allowRewrite = nullptr;
    QCheckBox* m_ice = nullptr;
    QCheckBox* m_noSessionTimers = nullptr;
    QCheckBox* m_subscribeMwi = nullptr;
    QLabel* m_requiredUser = nullptr;
    QLabel* m_requiredDomain = nullptr;
    QLabel* m_delete = nullptr;
    QLabel* m_certificate = nullptr;       // the pinned fingerprint
    QLabel* m_forgetCertificate = nullptr; // a link
    QLabel* m_showCertificate = nullptr;   // a link, after a refusal
};

} // namespace tallux
