// SPDX-License-Identifier: GPL-2.0-or-later
// The settings and account dialogs on the running program: an account added
// in the dialog registers with Digest against sipp, a wrong password typed
// later brings the dialog back with the password field focused after the
// registrar's refusal; the settings dialog lists the sound server's devices
// and its Save restarts the stack (a call in progress ends with its BYE);
// single-call mode turned on there hides the call window, and the dial pad
// then shows the call's party.
#include "WindowsFixture.h"

#include "sip/Accounts.h"
#include "sip/StatusIcons.h"
#include "ui/dialogs/AccountDialog.h"
#include "ui/dialogs/AccountRules.h"
#include "ui/dialogs/PasswordField.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/main/MainMenu.h"
#include "ui/main/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace tallux;
using namespace tallux::testing;

namespace {

constexpr int kRegistrarPort = 15460;
constexpr int kSecondRegistrarPort = 15461;
constexpr int kCallerPort = 15462;
constexpr int kCalleePort = 15463;

QString local(int port) {
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

class DialogsTest : public WindowsTest {
protected:
    static MainWindow* window() { return qobject_cast<MainWindow*>(mainWindow()); }
    // Counts a hidden dialog as none, so the tests can wait for null or non-null to learn whether
    // the dialog is open.
    static AccountDialog* accountDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<AccountDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Selecting everything first makes the typed text replace what an edited account already
    // holds. The ASSERT leaves just this helper, not the test that called it.
    static void type(QWidget* dialog, const char* field, const QString& text) {
        auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static QString statusText() { return window() ? window()->statusText() : QString(); }
};

} // namespace

TEST_F(DialogsTest, AnAccountAddedInTheDialogRegistersAndAWrongPasswordBringsItBack) {
    startProgram();
    // Listens before the dialog is accepted, so the first REGISTER finds it there.
    SippPeer registrar(QStringLiteral("registrar_digest.xml"), kRegistrarPort);
    window()->runCommand(kCommandAddAccount);
    AccountDialog* dialog = accountDialog();
    ASSERT_NE(dialog, nullptr);
    type(dialog, "server", local(kRegistrarPort));
    type(dialog, "username", QStringLiteral("alice"));
    type(dialog, "domain", local(kRegistrarPort));
    type(dialog, "authID", QStringLiteral("alice-login"));
    type(dialog, "password", QStringLiteral("s3cret"));
    click(dialog, "accept");
    EXPECT_TRUE(finished(registrar)) << registrar.output().toStdString();
    ASSERT_TRUE(processUntil([] { return statusText() == translate(QStringLiteral("Online")); }))
        << statusText().toStdString();
    EXPECT_EQ(settingsStore().accountId, 1);
    // A wait that is meant to run out: for half a second after the successful registration the
    // dialog must not come back.
    EXPECT_FALSE(processUntil([] { return accountDialog() != nullptr; }, 500));

    // The same account, now with a wrong password, at another registrar.
    SippPeer refusing(QStringLiteral("registrar_digest.xml"), kSecondRegistrarPort);
    // User name and login are not typed again, so the account's stored values go with the new
    // server and the wrong password.
    window()->runCommand(kCommandEditAccountFirst);
    dialog = accountDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->number(), 1);
    type(dialog, "server", local(kSecondRegistrarPort));
    type(dialog, "domain", local(kSecondRegistrarPort));
    type(dialog, "password", QStringLiteral("wrong"));
    click(dialog, "accept");
    EXPECT_TRUE(finished(refusing)) << refusing.output().toStdString(); // 401, then 403
    // The refusal arrives after the dialog was accepted, so its return has to be waited for.
    ASSERT_TRUE(processUntil([] { return accountDialog() != nullptr; }))
        << "the refusal opens the dialog again; status: " << statusText().toStdString();
    // Fetched anew, because the dialog that comes back need not be the object accepted above.
    dialog = accountDialog();
    EXPECT_EQ(dialog->number(), 1);
    ASSERT_TRUE(processUntil([&] { return dialog->focusWidget() == dialog->passwordField(); }));
    // The cursor stands behind the last character, ready for typing.
    EXPECT_EQ(dialog->passwordField()->cursorPosition(), dialog->passwordField()->text().size());
    EXPECT_FALSE(dialog->passwordField()->text().contains(u"wrong")) << "never shown";
    EXPECT_EQ(statusText(), translate(QStringLiteral("Incorrect Password")));
}

TEST_F(DialogsTest, SaveInTheSettingsDialogRestartsTheStackAndEndsTheCall) {
    // Set before the program starts; the call below is then answered without a click.
    settingsStore().autoAnswer = QStringLiteral("all");
    startProgram();
    // The variable hides the helper function of the same name, hence the full qualification in its
    // own arguments.
    SippPeer caller(QStringLiteral("caller_hung_up.xml"), kCallerPort, toProgram(),
                    tallux::testing::caller(QStringLiteral("bob")));
    // The caller sends its ACK after the 200, so from here on the call is established and Save has
    // something to end.
    ASSERT_TRUE(processUntil([&] {
        return caller.messages().contains(QStringLiteral("ACK sip:"));
    })) << caller.messages().toStdString();
    window()->runCommand(kCommandSettings);
    SettingsDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<SettingsDialog*>(widget))
            dialog = found;
    ASSERT_NE(dialog, nullptr);
    // While the engine runs, the lists offer the sound server's devices by name.
    auto* speaker = dialog->findChild<QComboBox*>(QStringLiteral("audioOutputDevice"));
    auto* microphone = dialog->findChild<QComboBox*>(QStringLiteral("audioInputDevice"));
    ASSERT_TRUE(speaker && microphone);
    // findText gives -1 for a missing text, and index 0 is not accepted either: a device has to
    // stand behind the list's first entry.
    EXPECT_GE(speaker->findText(QStringLiteral("Speakers")), 1);
    EXPECT_GE(speaker->findText(QStringLiteral("Ringer")), 1);
    EXPECT_GE(microphone->findText(QStringLiteral("Microphone")), 1);
    // An output must not be offered as a microphone.
    EXPECT_EQ(microphone->findText(QStringLiteral("Speakers")), -1);
    click(dialog, "accept");
    EXPECT_TRUE(finished(caller)) << caller.output().toStdString(); // the BYE, answered
    // Both conditions are needed: with the stack still down there would be no calls either.
    EXPECT_TRUE(processUntil([] { return engineStarted.load() && callCount() == 0; }))
        << "the stack runs again, without the call";
}

// Turning calls one at a time on hides the open call window; from then on the
// dial pad shows whom the call is with, and clears when the call is over.
TEST_F(DialogsTest, SingleCallModeHidesTheCallWindowAndThePadShowsTheParty) {
    startProgram();
    const QString target = QStringLiteral("sip:200@127.0.0.1:%1").arg(kCalleePort);
    auto* number = mainWindow()->findChild<QComboBox*>(QStringLiteral("number"));
    ASSERT_NE(number, nullptr);
    {
        SippPeer callee(QStringLiteral("callee.xml"), kCalleePort, {},
                        {{QStringLiteral("middle"), {}}});
        shell->handleCommandLine(target);
        ASSERT_TRUE(processUntil([] { return callWindow() && callWindow()->isVisible(); }));
        window()->runCommand(kCommandSettings);
        SettingsDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<SettingsDialog*>(widget))
                dialog = found;
        ASSERT_NE(dialog, nullptr);
        auto* single = dialog->findChild<QCheckBox*>(QStringLiteral("singleMode"));
        ASSERT_NE(single, nullptr);
        single->setChecked(true);
        click(dialog, "accept");
        EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
        EXPECT_FALSE(callWindow()->isVisible());
        EXPECT_TRUE(processUntil([] { return engineStarted.load() && callCount() == 0; }));
    }

    number->setEditText({});
    SippPeer callee(QStringLiteral("callee.xml"), kCalleePort, {},
                    {{QStringLiteral("middle"), {}}});
    shell->handleCommandLine(target);
    ASSERT_TRUE(processUntil([] {
        const CallTab* tab = callTabs().current();
        return tab && callIs(tab->callId, PJSIP_INV_STATE_CONFIRMED);
    }));
    const CallTab* tab = callTabs().current();
    const QString party = tab->name.isEmpty() ? tab->number : tab->name;
    EXPECT_TRUE(processUntil([&] { return number->currentText() == party; }))
        << number->currentText().toStdString() << " / " << party.toStdString();
    pjsua_call_hangup_all();
    EXPECT_TRUE(finished(callee)) << callee.output().toStdString();
    EXPECT_TRUE(processUntil([&] { return number->currentText().isEmpty(); }))
        << number->currentText().toStdString();
}

// A first start without any account opens the dialog on a new one, and while
// none is configured the status line says so and leads to adding one; the
// local account, switched on, counts as one.
TEST_F(DialogsTest, WithoutAnAccountTheFirstStartAndTheStatusLineLeadToAddingOne) {
    settingsStore().firstRun = true;
    startProgram();
    shell->startAccounts();
    ASSERT_TRUE(processUntil([] { return accountDialog() != nullptr; }));
    EXPECT_EQ(accountDialog()->number(), kNewAccount);
    accountDialog()->reject();
    ASSERT_TRUE(processUntil([] { return accountDialog() == nullptr; }));

    EXPECT_EQ(statusText(), QStringLiteral("Nenhuma conta configurada"));
    auto* status = window()->findChild<QLabel*>(QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    QTest::mouseClick(status, Qt::LeftButton);
    ASSERT_TRUE(processUntil([] { return accountDialog() != nullptr; }));
    EXPECT_EQ(accountDialog()->number(), kNewAccount);
    accountDialog()->reject();
    ASSERT_TRUE(processUntil([] { return accountDialog() == nullptr; }));

    settingsStore().enableLocalAccount = true;
    setStatus({}, kIconNeutral, false);
    EXPECT_NE(statusText(), QStringLiteral("Nenhuma conta configurada"));
    QTest::mouseClick(status, Qt::LeftButton);
    processFor(200);
    EXPECT_EQ(accountDialog(), nullptr) << "with an account the status line is only a status";
}
