// SPDX-License-Identifier: GPL-2.0-or-later
// The account dialog on a real settings file: saved untouched it keeps
// every field of the account, the stored password is never shown and the
// first key typed replaces it, and an account without its required fields
// is not saved.
#include "ui/dialogs/AccountDialog.h"

#include "app/ProfileFile.h"
#include "app/SettingsStore.h"
#include "ui/dialogs/AccountRules.h"
#include "ui/dialogs/PasswordField.h"
#include "ui/shell/Desktop.h"

#include "../PortableInstallation.h"
#include "../QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// The password "s3cret" has six characters; the tests below search for that text and compare a
// length with 6, so a change here must be carried over to them.
AccountRecord everyFieldSet() {
    return tallux::testing::accountWithEveryField("alice", "s3cret", "Office");
}

class AccountDialogTest : public ::testing::Test {
protected:
    // Declared before the desktop, so it is built first and destroyed last.
    tallux::testing::PortableInstallation installation;
    Desktop desktop{settingsStore()};

    QString iniPath() const { return installation.iniPath(); }
    void SetUp() override {
        // The store is shared by the whole process, so values left by an earlier test are dropped
        // before the file is loaded.
        settingsStore() = SettingsStore();
        ASSERT_TRUE(settingsStore().load(installation.environment()));
        ASSERT_TRUE(settingsStore().saveAccount(1, everyFieldSet()));
        settingsStore().accountId = 1;
        ASSERT_TRUE(settingsStore().save());
    }

    // Returns a dialog that deletes itself once closed: after an accept that goes through, the
    // pointer must not be used again.
    AccountDialog* open(int number) {
        auto* dialog = new AccountDialog(desktop, number);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return dialog;
    }
    // Presses the real button, so the dialog's own checks decide. If they refuse, the dialog stays
    // open and its pointer remains valid.
    static void accept(AccountDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("accept")),
                          Qt::LeftButton);
        // No event loop runs here, and a deferred delete waits for one unless it is sent
        // explicitly. Without this the closed dialog would live on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(AccountDialogTest, SavedUntouchedTheAccountKeepsEveryField) {
    const ProfileFile before = ProfileFile::load(iniPath());
    accept(open(1));
    const ProfileFile after = ProfileFile::load(iniPath());
    // Two empty key lists would compare equal below and prove nothing.
    ASSERT_FALSE(before.keys(u"Account1").isEmpty());
    EXPECT_EQ(after.keys(u"Account1"), before.keys(u"Account1"));
    for (const QString& key : before.keys(u"Account1")) {
        if (key != u"password") { // enciphered anew each time
            EXPECT_EQ(after.rawValue(u"Account1", key), before.rawValue(u"Account1", key))
                << key.toStdString();
        }
    }
    AccountRecord saved;
    ASSERT_TRUE(settingsStore().loadAccount(1, saved));
    // The password skipped in the loop is covered here, since the loaded record holds it
    // deciphered.
    EXPECT_EQ(saved, everyFieldSet());
    EXPECT_FALSE(after.read(u"Account1", u"password").contains(u"s3cret"));
}

TEST_F(AccountDialogTest, TheStoredPasswordIsNeverShownAndTypingReplacesIt) {
    AccountDialog* dialog = open(1);
    PasswordField* field = dialog->passwordField();
    EXPECT_FALSE(field->text().contains(u"s3cret"));
    // "s3cret" has six characters, so a text of six would give the length away.
    EXPECT_NE(field->text().size(), 6) << "not even its length";
    // reveal() refuses while the field stands for the stored password and agrees further down,
    // once a new one has been typed.
    EXPECT_FALSE(field->reveal());
    EXPECT_FALSE(field->text().contains(u"s3cret"));
    field->selectAll();
    field->copy();
    EXPECT_FALSE(QApplication::clipboard()->text().contains(u"s3cret"));

    dialog->focusPassword();
    QTest::keyClicks(field, QStringLiteral("new"));
    EXPECT_EQ(field->password(), QStringLiteral("new")) << "the whole stand-in goes";
    EXPECT_TRUE(field->reveal());
    EXPECT_EQ(field->text(), QStringLiteral("new"));
    accept(dialog);
    AccountRecord saved;
    ASSERT_TRUE(settingsStore().loadAccount(1, saved));
    EXPECT_EQ(saved.password, QStringLiteral("new"));
}

TEST_F(AccountDialogTest, AnAccountWithoutUserOrDomainIsNotSaved) {
    qputenv("TALLUX_TEST_ANSWERS", ""); // the error box goes to standard error
    AccountDialog* dialog = open(kNewAccount);
    dialog->findChild<QLineEdit*>(QStringLiteral("username"))->setText(QStringLiteral("bob"));
    accept(dialog);
    EXPECT_TRUE(dialog->isVisible()) << "it stays open for the missing domain";
    AccountRecord none;
    // SetUp stored account 1, so the new account would take number 2.
    EXPECT_FALSE(settingsStore().loadAccount(2, none));
    dialog->findChild<QLineEdit*>(QStringLiteral("domain"))->setText(QStringLiteral("example.org"));
    accept(dialog);
    ASSERT_TRUE(settingsStore().loadAccount(2, none));
    EXPECT_EQ(none.username, QStringLiteral("bob"));
    EXPECT_EQ(settingsStore().accountId, 2) << "a saved account becomes the active one";
}

// The pinned server certificate shows by its fingerprint; "Forget" drops it
// with the save, and Cancel keeps it.
TEST_F(AccountDialogTest, ForgetDropsThePinnedCertificateWithTheSave) {
    const QString pin = everyFieldSet().tlsCertificate;
    ASSERT_FALSE(pin.isEmpty());
    // Cancel goes first, because saving removes the pin that the Cancel pass must still find.
    for (const bool save : {false, true}) {
        AccountDialog* dialog = open(1);
        auto* shown = dialog->findChild<QLabel*>(QStringLiteral("tlsCertificate"));
        auto* forget = dialog->findChild<QLabel*>(QStringLiteral("forgetCertificate"));
        ASSERT_TRUE(shown && forget);
        EXPECT_EQ(shown->toolTip(), pin);
        // The tooltip carries the whole fingerprint, while the label begins with its first eight
        // characters.
        EXPECT_TRUE(shown->text().startsWith(pin.left(8))) << shown->text().toStdString();
        EXPECT_TRUE(forget->isVisible());
        // Emitting the signal does what a click on the link would, without having to find the
        // link's place inside the label.
        emit forget->linkActivated(QStringLiteral("#"));
        // The dialog shows the removal at once, while the stored account changes only when the
        // dialog is accepted.
        EXPECT_TRUE(shown->toolTip().isEmpty());
        EXPECT_FALSE(forget->isVisible());
        if (save) {
            accept(dialog);
        } else {
            dialog->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        AccountRecord stored;
        ASSERT_TRUE(settingsStore().loadAccount(1, stored));
        EXPECT_EQ(stored.tlsCertificate, save ? QString() : pin) << save;
    }
}
