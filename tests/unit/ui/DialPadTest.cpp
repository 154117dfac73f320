// SPDX-License-Identifier: GPL-2.0-or-later
// The dial pad as a person meets it, on the main window with the engine's
// operations recorded: keys in and outside the number box, Enter and Esc,
// the call buttons with and without single-call mode, DTMF prefill and
// "Send", mutes and levels, the history, the meters and the logo.
#include "ui/dialpad/DialPad.h"
#include "app/ProfileFile.h"
#include "app/SettingsStore.h"
#include "ui/controls/ColorButton.h"
#include "ui/dialpad/LevelSlider.h"
#include "ui/dialpad/StepLabel.h"
#include "ui/dialpad/VoicemailButton.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProductLogo.h"
#include "ui/shell/Desktop.h"

#include "../QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// The engine's side: what the page asked for, one line each.
class RecordingActions : public DialPadActions {
public:
    // Requests are appended in the order they arrive, so a test can check both what was asked and
    // that nothing else was. Tests clear it after their preparing steps.
    QStringList log;
    // The current call, -1 for none. It is separate from activeCalls, so a test can have calls
    // running without a current one, which is the case where End hangs up everything.
    int callId = -1;
    bool activeCalls = false;
    bool placeSucceeds = true;
    HoldTransferButtons buttons;
    // Empty means that no call has media, which is what makes the running meters stop.
    std::optional<BridgeSignal> signal;

    bool engineRunning() const override { return true; }
    bool placeCall(const QString& number) override {
        // Logged before the result is returned, so a call that fails through placeSucceeds is
        // recorded as well.
        log << QStringLiteral("call ") + number;
        return placeSucceeds;
    }
    void redialLastCall() override { log << QStringLiteral("redial"); }
    void sendDtmf(const QString& digits, int call) override {
        log << QStringLiteral("dtmf %1 to %2").arg(digits).arg(call);
    }
    int currentCallId() const override { return callId; }
    bool hasActiveCalls() const override { return activeCalls; }
    HoldTransferButtons currentCallButtons() const override { return buttons; }
    void endCall(int call) override { log << QStringLiteral("end %1").arg(call); }
    void hangupAll() override { log << QStringLiteral("hang up all"); }
    void toggleHold() override { log << QStringLiteral("hold"); }
    void openTransferDialog(int call) override { log << QStringLiteral("transfer %1").arg(call); }
    std::optional<BridgeSignal> bridgeSignal() const override { return signal; }
};

// Each test gets a fresh desktop, main window and dial pad over a temporary ini file. Tests act on
// the pad's child widgets, found by object name, and read the effects from the actions' log, the
// applied levels and the shared settings store.
class DialPadTest : public ::testing::Test {
protected:
    // Declared before the desktop and the window, so it is destroyed after them and the ini file's
    // folder exists as long as they do.
    QTemporaryDir folder;
    std::unique_ptr<Desktop> desktop;
    // Built on the desktop and declared after it, so the window is destroyed first.
    std::unique_ptr<MainWindow> window;
    // Not owned here: the page is handed to the window, and openPad replaces the pointer.
    DialPad* pad = nullptr;
    // Not owned here either: the pad holds the actions in a unique_ptr, so this pointer is good
    // for as long as the present pad lives.
    RecordingActions* actions = nullptr;
    QStringList applied; // the levels the engine was asked to apply: "S/M"

    void SetUp() override {
        SettingsStore& store = settingsStore();
        // The store is shared by all tests in the process. Assigning a default one drops what an
        // earlier test set, such as single mode; the ini path and the volumes must therefore be
        // set after this line and before the desktop is built from the store.
        store = SettingsStore();
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        store.volumeOutput = 80;
        store.volumeInput = 60;
        desktop = std::make_unique<Desktop>(store);
        // Effective levels count a muted direction as 0, so with the volumes 80 and 60 a muted
        // speaker is recorded as 0/60 although its level is still 80.
        desktop->levels.onApply = [this] {
            applied << QStringLiteral("%1/%2")
                           .arg(desktop->levels.effectiveLevel(AudioDirection::Speaker))
                           .arg(desktop->levels.effectiveLevel(AudioDirection::Microphone));
        };
        window = std::make_unique<MainWindow>(*desktop);
        desktop->window = window.get();
        // Short enough that a test can wait for the delayed settings write.
        window->setSettingsSaveDelay(50);
        openPad();
        window->place();
        window->show();
        // The keyboard tests depend on a real focus widget, so the window has to be on screen
        // before the focus is set. If it never shows, the assertion ends the set-up and the test
        // is not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->focusCurrentTab();
    }

    // A new page in place of the present one, as at a start of the program.
    void openPad() {
        // The raw pointer is kept before ownership moves into the pad, so that the tests can go on
        // changing the answers and reading the log.
        actions = new RecordingActions;
        pad = new DialPad(*desktop, std::unique_ptr<DialPadActions>(actions));
        window->setPage(MainWindow::PhoneTab, pad);
        window->selectTab(MainWindow::PhoneTab);
    }

    template <typename T> T* find(const QString& name) const {
        T* child = pad->findChild<T*>(name);
        // ASSERT cannot be used in a function that returns a value, so a missing child is reported
        // with its name and a null pointer goes back to the caller.
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    QComboBox* box() const { return find<QComboBox>(QStringLiteral("number")); }
    // A key's object name is "key " followed by its caption, so the focus checks can use the same
    // names.
    QWidget* key(QChar caption) const { return find<QWidget>(QStringLiteral("key ") + caption); }
    QAbstractButton* button(const char* name) const {
        return find<QAbstractButton>(QString::fromLatin1(name));
    }
    LevelSlider* slider(const char* name) const {
        return find<LevelSlider>(QString::fromLatin1(name));
    }
    // Gives the object name of the focused widget, or an empty string when nothing has the focus.
    // The edit field inside a combo box is reported under the combo box's name, so tests need not
    // care which of the two holds it.
    static QString focusName() {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return {};
        // The box's edit field counts as the box.
        if (auto* edit = qobject_cast<QLineEdit*>(focus); edit && edit->parentWidget())
            if (qobject_cast<QComboBox*>(edit->parentWidget()))
                return edit->parentWidget()->objectName();
        return focus->objectName();
    }
    // Types into whatever has the focus, one key at a time, as a person does.
    static void type(const QString& keys) {
        for (QChar c : keys) {
            // Asked again for every character, because a key typed outside the box moves the
            // focus: in 12- the second character already goes to key 1, not to the widget that got
            // the first.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // Backspace is written as \b in the test strings and has to be sent as a key code, not
            // as a character.
            if (c == u'\b')
                QTest::keyClick(focus, Qt::Key_Backspace);
            else
                QTest::keyClick(focus, c.toLatin1());
        }
    }
    // Needs a focused widget; unlike type it does not check for one.
    static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    // The engine reports a call change; the buttons follow when events run.
    void refresh() {
        pad->refresh();
        QCoreApplication::processEvents();
    }
};

// Each row shows the whole path of a key that the page handles: the text in the box, the tone
// requested and the key that takes the focus. Deleting a digit does not take back its tone, so 12-
// leaves 1 in the box but two requests in the log.
TEST_F(DialPadTest, KeysTypedOutsideTheNumberBox) {
    actions->callId = 4;
    const struct {
        const char* keys;
        const char* number;
        QStringList dtmf;
        // The rows for the dot and the letter stay on key C, where they started: the dot is typed
        // but has no key of its own, and the letter is ignored.
        const char* focus;
    } cases[] = {
        {"5", "5", {QStringLiteral("dtmf 5 to 4")}, "key 5"},
        {"/", "#", {QStringLiteral("dtmf # to 4")}, "key #"},
        {"*", "*", {QStringLiteral("dtmf * to 4")}, "key *"},
        {"+", "+", {}, "key +"},
        {".", ".", {}, "key C"},
        {"12-", "1", {QStringLiteral("dtmf 1 to 4"), QStringLiteral("dtmf 2 to 4")}, "key <"},
        {"90\b", "9", {QStringLiteral("dtmf 9 to 4"), QStringLiteral("dtmf 0 to 4")}, "key <"},
        {"a", "", {}, "key C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        box()->setEditText({});
        actions->log.clear();
        // Starting on a pad key keeps the focus out of the number box, whose rules are different.
        key(u'C')->setFocus();
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(box()->currentText(), QString::fromLatin1(c.number));
        EXPECT_EQ(actions->log, c.dtmf);
        EXPECT_EQ(focusName(), QString::fromLatin1(c.focus));
    }
}

// The box inserts what was typed, so the slash stays a slash in the text although its tone is #.
// Plus, dot and letter are inserted without a tone.
TEST_F(DialPadTest, KeysTypedIntoTheNumberBox) {
    actions->callId = 4;
    box()->setFocus();
    type(QStringLiteral("5/+.*a"));
    EXPECT_EQ(box()->currentText(), QStringLiteral("5/+.*a"));
    EXPECT_EQ(actions->log,
              (QStringList{QStringLiteral("dtmf 5 to 4"), QStringLiteral("dtmf # to 4"),
                           QStringLiteral("dtmf * to 4")}));
    // Two backspaces remove the a and the *, then the minus is inserted as text instead of
    // deleting, which turns 5/+.*a into 5/+.- without another tone.
    type(QStringLiteral("\b\b-"));
    EXPECT_EQ(box()->currentText(), QStringLiteral("5/+.-"));
    EXPECT_EQ(actions->log.size(), 3);
    EXPECT_EQ(focusName(), QStringLiteral("number"));

    // Without a call the digit is only played here.
    actions->callId = -1;
    type(QStringLiteral("7"));
    EXPECT_EQ(actions->log.last(), QStringLiteral("dtmf 7 to -1"));
}

TEST_F(DialPadTest, EnterDialsAndEscClears) {
    box()->setFocus();
    // The spaces check trimming: the number is dialled and stored in the history as 200.
    type(QStringLiteral(" 200 "));
    actions->log.clear(); // the digits' tones
    press(Qt::Key_Return);
    EXPECT_EQ(actions->log, QStringList(QStringLiteral("call 200")));
    EXPECT_EQ(box()->currentText(), QString()) << "without single mode the box is cleared";
    EXPECT_EQ(pad->history(), QStringList(QStringLiteral("200")));

    actions->placeSucceeds = false;
    type(QStringLiteral("300"));
    actions->log.clear();
    // Enter on a focused pad key must dial and not press that key; otherwise the box would hold
    // 3005 instead of 300.
    key(u'5')->setFocus();
    press(Qt::Key_Enter);
    EXPECT_EQ(actions->log.last(), QStringLiteral("call 300"));
    EXPECT_EQ(box()->currentText(), QStringLiteral("300")) << "a failed call keeps the number";
    // The history takes a number when its call was placed, so the failed 300 is missing.
    EXPECT_EQ(pad->history(), QStringList(QStringLiteral("200")));

    press(Qt::Key_Escape);
    EXPECT_EQ(box()->currentText(), QString());
    EXPECT_EQ(focusName(), QStringLiteral("number"));
    press(Qt::Key_Return);
    // The one entry is the failed call to 300; the log has not been cleared since.
    EXPECT_EQ(actions->log.size(), 1) << "an empty box dials nothing";
}

TEST_F(DialPadTest, CallButtonsFollowTheBoxAndTheCalls) {
    // The button's colour is read from its palette, which is where the pad shows whether a number
    // can be called: grey for an empty box, green with white text otherwise.
    const auto face = [](QAbstractButton* b) {
        return b->palette().color(QPalette::Button);
    };
    QAbstractButton* call = button("call");
    EXPECT_FALSE(pad->callReady());
    EXPECT_EQ(face(call), QColor(222, 222, 222));
    // The R and < keys take turns: redial is offered for an empty box, deleting for one with text.
    EXPECT_TRUE(key(u'R')->isVisibleTo(pad));
    EXPECT_FALSE(key(u'<')->isVisibleTo(pad));

    box()->setEditText(QStringLiteral("2"));
    EXPECT_TRUE(pad->callReady());
    EXPECT_EQ(face(call), QColor(76, 217, 100));
    EXPECT_EQ(call->palette().color(QPalette::ButtonText), QColor(Qt::white));
    EXPECT_FALSE(key(u'R')->isVisibleTo(pad));
    EXPECT_TRUE(key(u'<')->isVisibleTo(pad));

    // Calls do not change the buttons without single mode.
    actions->activeCalls = true;
    refresh();
    EXPECT_TRUE(call->isVisibleTo(pad));
    EXPECT_FALSE(button("end")->isVisibleTo(pad));
    // Emptying the box also brings the R key back, which the redial click below needs.
    QTest::mouseClick(key(u'C'), Qt::LeftButton);
    EXPECT_FALSE(pad->callReady());

    QTest::mouseClick(key(u'R'), Qt::LeftButton);
    // An exact match, so filling the box from code and clicking C must not have requested
    // anything.
    EXPECT_EQ(actions->log, QStringList(QStringLiteral("redial")));
}

TEST_F(DialPadTest, SingleModeShowsTheCallOnThePad) {
    // Set after the pad was built, so the pad has to read the setting when it acts and not keep a
    // copy from its construction.
    settingsStore().singleMode = true;
    actions->callId = 4;
    // In order: hold enabled, hold checked, transfer enabled, as for a call held on this side.
    actions->buttons = {true, true, true};
    box()->setFocus();
    type(QStringLiteral("200"));
    // Typing 200 during call 4 has sent three tones. With them gone, the call from Enter is the
    // first entry, which mid(1) skips further down.
    actions->log.clear();
    press(Qt::Key_Return);
    EXPECT_EQ(box()->currentText(), QStringLiteral("200")) << "single mode keeps the number";

    actions->activeCalls = true;
    refresh();
    EXPECT_FALSE(button("call")->isVisibleTo(pad));
    for (const char* name : {"hold", "end", "transfer"})
        EXPECT_TRUE(button(name)->isVisibleTo(pad)) << name;
    // End takes the focus as it appears, so the keyboard is ready to end the call.
    EXPECT_EQ(focusName(), QStringLiteral("end"));
    EXPECT_TRUE(button("hold")->isChecked()) << "the hold button follows the call";
    QTest::mouseClick(button("hold"), Qt::LeftButton);
    QTest::mouseClick(button("transfer"), Qt::LeftButton);
    EXPECT_EQ(actions->log.mid(1),
              (QStringList{QStringLiteral("hold"), QStringLiteral("transfer 4")}));

    actions->log.clear();
    // With a call on the pad, Esc and Enter both end the current call instead of clearing the box
    // and dialling, hence two equal entries.
    press(Qt::Key_Escape);
    press(Qt::Key_Return);
    EXPECT_EQ(actions->log, (QStringList{QStringLiteral("end 4"), QStringLiteral("end 4")}));
    // Calls are still active but none is current, so End has no id to pass on and hangs up all of
    // them.
    actions->callId = -1;
    QTest::mouseClick(button("end"), Qt::LeftButton);
    EXPECT_EQ(actions->log.last(), QStringLiteral("hang up all"));

    actions->activeCalls = false;
    refresh();
    EXPECT_TRUE(button("call")->isVisibleTo(pad));
    EXPECT_FALSE(button("end")->isVisibleTo(pad));
    EXPECT_FALSE(button("hold")->isVisibleTo(pad));
}

TEST_F(DialPadTest, PrefilledDigitsWaitForSend) {
    QAbstractButton* send = button("send");
    // Taken while Send is hidden, to check at the end that the box gets its whole width back.
    const int fullWidth = box()->width();
    // The question mark asks to prefill, but callId is still -1, so the digit neither appears in
    // the box nor is sent.
    pad->sendDtmf(QStringLiteral("5?"), false);
    EXPECT_FALSE(pad->prefillMode()) << "no call: nothing to prefill";
    EXPECT_EQ(box()->currentText(), QString());

    actions->callId = 4;
    pad->sendDtmf(QStringLiteral("123?"), false);
    EXPECT_TRUE(pad->prefillMode());
    EXPECT_TRUE(send->isVisibleTo(pad));
    EXPECT_EQ(box()->currentText(), QStringLiteral("123"));
    EXPECT_LT(box()->geometry().right(), send->geometry().left()) << "the box makes room";
    EXPECT_TRUE(actions->log.isEmpty());

    // While Send shows, a pad key adds to the text without a tone even though call 4 is current.
    QTest::mouseClick(key(u'4'), Qt::LeftButton);
    EXPECT_EQ(box()->currentText(), QStringLiteral("1234"));
    EXPECT_TRUE(actions->log.isEmpty()) << "typed digits only gather in the box";

    QTest::mouseClick(send, Qt::LeftButton);
    // The gathered digits go out as one request, not one for each digit, and the box and the mode
    // are reset with it.
    EXPECT_EQ(actions->log, QStringList(QStringLiteral("dtmf 1234 to 4")));
    EXPECT_FALSE(send->isVisibleTo(pad));
    EXPECT_EQ(box()->currentText(), QString());
    EXPECT_EQ(box()->width(), fullWidth);

    // Emptying the box also ends the mode.
    pad->sendDtmf(QStringLiteral("9?"), false);
    // Clearing the prefilled 9 leaves nothing to send, so the mode ends without the Send button.
    QTest::mouseClick(key(u'C'), Qt::LeftButton);
    EXPECT_FALSE(pad->prefillMode());
    EXPECT_FALSE(send->isVisibleTo(pad));
}

TEST_F(DialPadTest, MuteButtonsFlipAndAMovedSliderUnmutes) {
    QAbstractButton* mute = button("Mute Speaker");
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_TRUE(desktop->levels.muted(AudioDirection::Speaker));
    EXPECT_TRUE(mute->isChecked());
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_FALSE(desktop->levels.muted(AudioDirection::Speaker));
    EXPECT_FALSE(mute->isChecked());
    // Muting keeps the level itself: the second click brings back 80 without anything having to
    // set it.
    EXPECT_EQ(applied, (QStringList{QStringLiteral("0/60"), QStringLiteral("80/60")}));

    applied.clear();
    QTest::mouseClick(button("Mute Microphone"), Qt::LeftButton);
    LevelSlider* microphone = slider("Microphone Level");
    microphone->setFocus();
    // One step left takes 60 to 59. Moving the slider also lifts the mute, and both arrive as a
    // single request: 80/0 from muting, then 80/59, with no 80/60 in between.
    press(Qt::Key_Left);
    EXPECT_FALSE(desktop->levels.muted(AudioDirection::Microphone));
    EXPECT_FALSE(button("Mute Microphone")->isChecked());
    EXPECT_EQ(applied, (QStringList{QStringLiteral("80/0"), QStringLiteral("80/59")}));
    EXPECT_EQ(settingsStore().volumeInput, 59);
    // The write comes later from the save timer, so the count is read first and the test waits for
    // it to grow.
    const int writes = window->settingsWrites();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->settingsWrites() > writes; }, 2000))
        << "a level change restarts the settings-save timer";

    // The command line's words move the same model: the slider follows.
    desktop->levels.stepLevel(AudioDirection::Speaker, false);
    EXPECT_EQ(slider("Speaker Level")->value(), 75);
}

// A step is five but stops at the limits: 98 goes up to 100 and 3 goes down to 0.
TEST_F(DialPadTest, LevelLabelsStepByFiveWithinTheRange) {
    const struct {
        const char* label;
        int from;
        int to;
    } cases[] = {
        {"Speaker Level up", 98, 100},     {"Speaker Level up", 100, 100},
        {"Speaker Level up", 40, 45},      {"Speaker Level down", 3, 0},
        {"Speaker Level down", 0, 0},      {"Microphone Level up", 99, 100},
        {"Microphone Level down", 50, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " from " + std::to_string(c.from));
        const QString name = QString::fromLatin1(c.label);
        const auto direction =
            name.startsWith(u'S') ? AudioDirection::Speaker : AudioDirection::Microphone;
        desktop->levels.moveSlider(direction, c.from);
        // Setting the starting level may itself ask the engine to apply it; the click alone is to
        // be judged.
        applied.clear();
        QTest::mouseClick(find<StepLabel>(name), Qt::LeftButton);
        EXPECT_EQ(desktop->levels.level(direction), c.to);
        EXPECT_EQ(
            slider(direction == AudioDirection::Speaker ? "Speaker Level" : "Microphone Level")
                ->value(),
            c.to);
        // At 0 or 100 the level does not change, and then the engine must not be asked again.
        EXPECT_EQ(applied.isEmpty(), c.from == c.to) << "nothing happens at the end";
    }
}

TEST_F(DialPadTest, HistoryIsKeptInTheSettingsAndReadAtStart) {
    // Eleven numbers, 201 to 211, go into a list of ten with the newest first, so 201 drops out
    // and 202 is last. Adding 203 again moves it to the top instead of storing it twice: 203, 211,
    // 210 down to 204, then 202.
    for (int n = 1; n <= 11; ++n)
        pad->addToHistory(QString::number(200 + n));
    pad->addToHistory(QStringLiteral("203")); // the ninth entry moves up
    EXPECT_EQ(box()->count(), 10);
    EXPECT_EQ(box()->itemText(0), QStringLiteral("203"));
    EXPECT_EQ(box()->currentText(), QStringLiteral("203")) << "the number is selected";
    // The file is read without waiting for the save timer, so the history has to be written as
    // soon as it changes. Key 0 holds the newest number.
    const ProfileFile file = ProfileFile::load(settingsStore().iniFilePath);
    EXPECT_EQ(file.keys(u"Dialed").size(), 10);
    EXPECT_EQ(file.read(u"Dialed", u"0"), QStringLiteral("203"));
    EXPECT_EQ(file.read(u"Dialed", u"1"), QStringLiteral("211"));
    EXPECT_EQ(file.read(u"Dialed", u"9"), QStringLiteral("202"));

    const QStringList kept = pad->history();
    // A second pad over the same settings must read back the same list in the same order.
    openPad();
    EXPECT_EQ(pad->history(), kept);
    EXPECT_EQ(box()->count(), 10);
    EXPECT_EQ(box()->currentText(), QString()) << "the box starts empty";
    EXPECT_FALSE(pad->callReady());

    // Choosing from the history counts as text.
    box()->setCurrentIndex(2);
    EXPECT_TRUE(pad->callReady());
}

// With a voicemail number the button shows, lit while messages wait, with
// the counts in its tooltip and the new ones on its badge; without one the
// mark alone says that messages wait. A click calls the number.
TEST_F(DialPadTest, TheVoicemailButtonAndMarkFollowTheNumberAndTheSummary) {
    // The first three counts are new, old and urgent messages, as the tooltips in the rows show.
    const VoiceMessages twoNew{2, 5, 0, 0};
    const struct {
        const char* number;
        // Whether messages wait, and the counts if they are known. Without counts the tooltip
        // falls back to a general text and the badge stays empty.
        MessageSummary summary;
        // Mark and button are never expected together: the number decides which control can show,
        // the summary whether the mark shows or the button is lit.
        bool mark, button, lit;
        // The badge counts new messages alone, so seven old ones give none, and 120 new ones are
        // shortened to 99+.
        const char* badge;
        const char* tip; // in the shown control's tooltip
    } cases[] = {
        {"", {}, false, false, false, "", ""},
        {"", {true, twoNew}, true, false, false, "", "2 new, 5 old"},
        {"", {true, std::nullopt}, true, false, false, "", "Messages Waiting"},
        {"8000", {}, false, true, false, "", "Voicemail (8000)"},
        {"8000", {true, twoNew}, false, true, true, "2", "2 new, 5 old"},
        {"8000", {true, std::nullopt}, false, true, true, "", "Messages Waiting"},
        {"8000", {false, VoiceMessages{0, 7, 0, 0}}, false, true, false, "", "0 new, 7 old"},
        {"8000",
         {true, VoiceMessages{120, 0, 1, 0}},
         false,
         true,
         true,
         "99+",
         "120 new, 0 old, 1 urgent"},
    };
    QLabel* mark = find<QLabel>(QStringLiteral("messagesWaiting"));
    auto* voicemail = find<VoicemailButton>(QStringLiteral("voicemail"));
    SettingsStore& store = settingsStore();
    store.accountId = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " / " + c.tip);
        // The number has to be in the store before showVoicemail is called, as it is not part of
        // the summary.
        store.account.voicemailNumber = QString::fromLatin1(c.number);
        pad->showVoicemail(c.summary);
        EXPECT_EQ(mark->isVisible(), c.mark);
        EXPECT_EQ(voicemail->isVisible(), c.button);
        EXPECT_EQ(voicemail->lit(), c.lit);
        EXPECT_EQ(voicemail->badgeText(), QString::fromLatin1(c.badge));
        const QString tip = c.mark ? mark->toolTip() : voicemail->toolTip();
        EXPECT_TRUE(tip.contains(QString::fromLatin1(c.tip))) << tip.toStdString();
    }

    // The last row left 8000 in the store, and the button is still visible.
    QTest::mouseClick(voicemail, Qt::LeftButton);
    EXPECT_EQ(actions->log.join(u'|'), QStringLiteral("call 8000"));
    // The local account has no voicemail box.
    store.accountId = 0;
    // The number is still set here, so it is the account that hides the button.
    pad->showVoicemail({});
    EXPECT_FALSE(voicemail->isVisible());
}

TEST_F(DialPadTest, MetersRunOnlyWhileCallsHaveMedia) {
    EXPECT_FALSE(pad->levelMetersRunning()) << "no call: no timer";
    // Set before the start, since a missing signal stops the meters. The first value drives the
    // microphone's meter, the second the speaker's.
    actions->signal = BridgeSignal{57, 46};
    pad->startLevelMeters();
    EXPECT_TRUE(pad->levelMetersRunning());
    LevelSlider* speaker = slider("Speaker Level");
    LevelSlider* microphone = slider("Microphone Level");
    // The meters move on a timer, so the test waits for the first reading before it compares.
    ASSERT_TRUE(QTest::qWaitFor([&] { return microphone->meter() > 0; }, 1000));
    EXPECT_EQ(microphone->meter(), 60); // 57 / 0.95
    EXPECT_EQ(speaker->meter(), 40);    // 46 / 1.15
    EXPECT_NE(LevelSlider::meterColor(microphone->palette(), 60), QColor(Qt::red));

    // 255 / 0.95 is about 268, so the reading is cut off at 100, where the meter's colour is red.
    actions->signal = BridgeSignal{255, 255};
    ASSERT_TRUE(QTest::qWaitFor([&] { return microphone->meter() == 100; }, 1000));
    EXPECT_EQ(LevelSlider::meterColor(microphone->palette(), microphone->meter()), QColor(Qt::red));

    // Nobody stops the meters here: they find the signal gone by themselves, stop and fall back to
    // 0.
    actions->signal.reset(); // the last call ended
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pad->levelMetersRunning(); }, 1000));
    EXPECT_EQ(microphone->meter(), 0);
    EXPECT_EQ(speaker->meter(), 0);
}

// Five actions leave four entries: a plain right click opens the menu, Ctrl or Shift with it asks
// for the site, a left click does nothing, and a right press with the left button held counts as
// the site again.
TEST(ProductLogo, RightClickOpensTheMenuOrWithAModifierTheWebSite) {
    ProductLogo logo;
    logo.resize(200, 32);
    logo.show();
    QStringList asked;
    logo.onMenu = [&] {
        asked << QStringLiteral("menu");
    };
    logo.onWebsite = [&] {
        asked << QStringLiteral("site");
    };
    const QPoint middle(100, 16);
    QTest::mouseClick(&logo, Qt::RightButton, {}, middle);
    QTest::mouseClick(&logo, Qt::RightButton, Qt::ControlModifier, middle);
    QTest::mouseClick(&logo, Qt::RightButton, Qt::ShiftModifier, middle);
    QTest::mouseClick(&logo, Qt::LeftButton, {}, middle);
    // The right button pressed while the left one is held.
    QMouseEvent both(QEvent::MouseButtonPress, middle, logo.mapToGlobal(middle), Qt::RightButton,
                     Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    // The event is built by hand and delivered directly, because mouseClick cannot report a second
    // button as held.
    QApplication::sendEvent(&logo, &both);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("menu"), QStringLiteral("site"),
                                  QStringLiteral("site"), QStringLiteral("site")}));
}

} // namespace
