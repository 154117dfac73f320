// SPDX-License-Identifier: GPL-2.0-or-later
// The transfer dialog: the contacts it offers, its title and buttons by
// mode, the number it hands on (chosen, typed or keyed in), and one dialog
// at a time.
#include "ui/calls/TransferDialog.h"

#include "app/SettingsStore.h"
#include "data/Contact.h"
#include "ui/shell/Desktop.h"

#include "../QtPrinters.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Checks first the two plain functions that pick the contacts and the layout, then the dialog
// itself through clicks and keys. The fixture's open() swaps the real transfer for a recorder, so
// each accepted number lands in a list with its mode and call id. The desktop keeps the pointer to
// the open dialog, and the tests watch it to see when a dialog is replaced or closed. Deletion is
// deferred, so some of them have to flush Qt's posted events before they look.
Contact contact(const char* name, const char* number, bool starred = false) {
    Contact c;
    c.name = QString::fromUtf8(name);
    c.number = QString::fromUtf8(number);
    c.starred = starred;
    return c;
}

// One recorded hand-over. The defaulted comparison covers all three fields, so a test can compare
// whole vectors and also catch an extra or missing transfer.
struct Transferred {
    TransferMode mode;
    QString number;
    int callId;
    bool operator==(const Transferred&) const = default;
};

// GoogleTest finds this by argument lookup and uses it to print readable values when a comparison
// fails.
void PrintTo(const Transferred& t, std::ostream* os) {
    *os << int(t.mode) << " " << t.number.toStdString() << " " << t.callId;
}

class TransferDialogTest : public ::testing::Test {
protected:
    Desktop desktop{settingsStore()};
    std::vector<Transferred> transfers;

    // Runs after the desktop member has been built on the same store. Assigning keeps that object
    // in place and only resets its contents, so settings changed by one test do not carry over.
    void SetUp() override { settingsStore() = SettingsStore(); }
    // A test may end with its dialog still open, so it is closed here while the desktop still
    // exists.
    void TearDown() override { closeTransferDialog(desktop); }

    TransferDialog* open(TransferMode mode, int callId = -1) {
        TransferDialog* dialog = openTransferDialog(desktop, mode, callId);
        // Set right after opening, before any click can reach the real action. Returning true
        // reports success, and the dialog then closes.
        dialog->setTransfer([this](TransferMode m, const QString& number, int id) {
            transfers.push_back({m, number, id});
            return true;
        });
        return dialog;
    }
    // Looks up by object name, which does not depend on the visible text. The keypad's buttons
    // follow the pattern "key*".
    static QPushButton* button(TransferDialog* dialog, const char* name) {
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST(TransferEntries, StarredContactsOnlyWhenAnyIsStarred) {
    Contact ann = contact("Ann", "100");
    Contact bob = contact("Bob", "200", true);
    Contact cid = contact("Cid", "300");
    Contact dee = contact("Dee", "400", true);
    using Entries = std::vector<TransferEntry>;
    // With no star among the contacts all are offered, in the order given. A single star is enough
    // to hide the unstarred ones, as the next case shows with Ann and Cid.
    EXPECT_EQ(transferEntries({&ann, &cid}),
              (Entries{{QStringLiteral("Ann"), QStringLiteral("100")},
                       {QStringLiteral("Cid"), QStringLiteral("300")}}));
    EXPECT_EQ(transferEntries({&ann, &bob, &cid, &dee}),
              (Entries{{QStringLiteral("Bob"), QStringLiteral("200")},
                       {QStringLiteral("Dee"), QStringLiteral("400")}}));
    EXPECT_TRUE(transferEntries({}).empty());
}

TEST(TransferLayouts, TitleAndButtonsByMode) {
    // The two flags say whether OK shows and whether the attended and blind buttons show. The
    // feature code changes the blind mode only: Attended and Forward keep OK even with it set.
    const struct Case {
        TransferMode mode;
        bool featureCode;
        TransferLayout expected;
    } cases[] = {
        {TransferMode::Blind, false, {QStringLiteral("Blind Transfer"), true, false}},
        {TransferMode::Blind, true, {QStringLiteral("Call Transfer"), false, true}},
        {TransferMode::Attended, true, {QStringLiteral("Attended Transfer"), true, false}},
        {TransferMode::InviteToConference,
         false,
         {QStringLiteral("Invite to Conference"), true, false}},
        {TransferMode::Forward, true, {QStringLiteral("Call Transfer"), true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transferLayout(c.mode, c.featureCode), c.expected) << int(c.mode);
}

TEST_F(TransferDialogTest, TypedNumberIsTrimmedAndAnEmptyOneKeepsTheDialog) {
    TransferDialog* dialog = open(TransferMode::Blind);
    QPushButton* ok = button(dialog, "ok");
    ASSERT_TRUE(ok->isVisible());
    // Three spaces trim down to nothing, so the click must neither hand on a number nor close the
    // dialog.
    QTest::keyClicks(dialog->numberBox(), QStringLiteral("   "));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(transfers.empty());
    EXPECT_TRUE(dialog->isVisible()) << "an empty number leaves it open";

    dialog->numberBox()->setEditText(QString());
    QTest::keyClicks(dialog->numberBox(), QStringLiteral("  200 "));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(transfers,
              (std::vector<Transferred>{{TransferMode::Blind, QStringLiteral("200"), -1}}));
    EXPECT_FALSE(dialog->isVisible());
    // The dialog is hidden at once but deleted later. With no event loop running here, its
    // deferred deletion has to be sent by hand, and the desktop's pointer is null afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(desktop.transferDialog, nullptr);
}

TEST_F(TransferDialogTest, KeypadInsertsAtTheCaretAndAChosenContactGivesItsNumber) {
    TransferDialog* dialog = open(TransferMode::Forward, 7);
    QLineEdit* edit = dialog->numberBox()->lineEdit();
    edit->setText(QStringLiteral("1234"));
    // The arguments are start and length, so two characters from position 1 are selected. The
    // first key replaces them, giving "1*4", and the second goes in at the caret behind the star,
    // giving "1*#4".
    edit->setSelection(1, 2); // "23"
    QTest::mouseClick(button(dialog, "key*"), Qt::LeftButton);
    QTest::mouseClick(button(dialog, "key#"), Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("1*#4"));
    // Return does the same as OK while that button shows. The call id 7 given at opening comes
    // back with the number.
    QTest::keyClick(dialog->numberBox(), Qt::Key_Return);
    EXPECT_EQ(transfers,
              (std::vector<Transferred>{{TransferMode::Forward, QStringLiteral("1*#4"), 7}}));

    // A contact's entry hands on its number, not the name shown.
    TransferDialog* second =
        new TransferDialog(nullptr, TransferMode::Attended, -1,
                           {{QStringLiteral("Bob"), QStringLiteral("sip:200@pbx")},
                            {QStringLiteral("Carol"), QStringLiteral("300")}},
                           QStringLiteral("300"), false);
    second->setTransfer([this](TransferMode m, const QString& number, int id) {
        transfers.push_back({m, number, id});
        return true;
    });
    second->show();
    EXPECT_EQ(second->numberBox()->currentText(), QStringLiteral("Carol")) << "handed in";
    second->numberBox()->setCurrentIndex(0);
    QTest::mouseClick(button(second, "ok"), Qt::LeftButton);
    EXPECT_EQ(transfers.back().number, QStringLiteral("sip:200@pbx"));
    EXPECT_EQ(transfers.back().mode, TransferMode::Attended);
}

TEST_F(TransferDialogTest, FeatureCodeOffersBothKindsAndNoOk) {
    // Both settings are made before opening, and both count: further down, clearing the code alone
    // brings OK back although the switch is still on.
    settingsStore().enableFeatureCodeAT = true;
    settingsStore().featureCodeAT = QStringLiteral("*2");
    TransferDialog* dialog = open(TransferMode::Blind);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Call Transfer"));
    EXPECT_FALSE(button(dialog, "ok")->isVisible());
    EXPECT_TRUE(button(dialog, "attended")->isVisible());
    EXPECT_TRUE(button(dialog, "blind")->isVisible());
    QTest::keyClicks(dialog->numberBox(), QStringLiteral("201"));
    QTest::keyClick(dialog->numberBox(), Qt::Key_Return);
    EXPECT_TRUE(transfers.empty()) << "OK acts only while it shows";
    // The button decides the kind: the dialog was opened as Blind, yet the transfer is recorded as
    // Attended.
    QTest::mouseClick(button(dialog, "attended"), Qt::LeftButton);
    EXPECT_EQ(transfers,
              (std::vector<Transferred>{{TransferMode::Attended, QStringLiteral("201"), -1}}));

    // Without the code the plain blind transfer dialog shows OK only.
    settingsStore().featureCodeAT.clear();
    TransferDialog* plain = open(TransferMode::Blind);
    EXPECT_TRUE(button(plain, "ok")->isVisible());
    EXPECT_FALSE(button(plain, "blind")->isVisible());
}

TEST_F(TransferDialogTest, OpeningAnotherReplacesTheOneOpen) {
    // A QPointer turns null when its object is deleted, so the old dialog can be checked without
    // touching freed memory.
    QPointer<TransferDialog> first = open(TransferMode::Blind);
    TransferDialog* second = open(TransferMode::InviteToConference);
    // The replaced dialog is deleted through a posted event too, so it has to be flushed before
    // the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(desktop.transferDialog, second);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Invite to Conference"));

    // The current call changing closes it; a forward of a ringing call stays
    // until that call stops ringing.
    closeTransferDialogOfCurrentCall(desktop);
    EXPECT_EQ(desktop.transferDialog, nullptr);
    open(TransferMode::Forward, 4);
    closeTransferDialogOfCurrentCall(desktop);
    // Call 5 is not the one being forwarded, so the dialog for call 4 stays. Only the matching id
    // closes it.
    closeForwardDialog(desktop, 5);
    ASSERT_NE(desktop.transferDialog, nullptr);
    closeForwardDialog(desktop, 4);
    EXPECT_EQ(desktop.transferDialog, nullptr);
}
