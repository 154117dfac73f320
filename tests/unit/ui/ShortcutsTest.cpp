// SPDX-License-Identifier: GPL-2.0-or-later
// The shortcut buttons without the engine: the action kinds resolved, where
// the buttons go in both panels, what a saved list needs, the dialog's rows
// and options, toggles, presence icons with the blinking, and presence states
// reaching the right shortcuts.
#include "ui/shortcuts/Shortcuts.h"
#include "ui/shortcuts/ShortcutLayout.h"
#include "ui/shortcuts/ShortcutPanel.h"
#include "ui/shortcuts/ShortcutTypes.h"
#include "ui/shortcuts/ShortcutsDialog.h"

#include "app/ProfileFile.h"
#include "app/SettingsStore.h"
#include "sip/Buddies.h"
#include "ui/shell/Desktop.h"

#include "../QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Exercises the shortcut code from its plain functions up to the dialog. The first tests pass
// values to functions that choose a type, place rectangles, decide how a change is applied and
// turn dialog rows into a list. The later ones fill a Shortcuts object, let a panel draw it on a
// bare page and drive both with clicks and presence calls. The last goes through ShortcutsDialog
// to the ini file and reads it back. Those later tests share the global settings store, which the
// fixture resets before each of them.
Shortcut shortcut(const char* label, const char* number, const char* type, bool blf = false) {
    Shortcut s;
    s.label = QString::fromLatin1(label);
    s.number = QString::fromLatin1(number);
    s.type = QString::fromLatin1(type);
    s.blf = blf;
    return s;
}

// Builds on shortcut() with the type fixed to dtmf and adds the second pair. A filled number2 is
// what sets these entries apart from the plain ones in the tests below.
Shortcut toggle(const char* label, const char* number, const char* label2, const char* number2) {
    Shortcut s = shortcut(label, number, "dtmf");
    s.label2 = QString::fromLatin1(label2);
    s.number2 = QString::fromLatin1(number2);
    return s;
}

class ShortcutsFixture : public ::testing::Test {
protected:
    // A fresh folder for each test, since the framework builds a new fixture object every time. It
    // is removed with the fixture, so an ini file written by one test cannot reach the next.
    QTemporaryDir folder;
    void SetUp() override {
        SettingsStore& store = settingsStore();
        // The reset has to come before the path is set, because assigning a default store
        // overwrites every field, iniFilePath included.
        store = SettingsStore();
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
    }
};

} // namespace

// The combined kinds turn into a plain call when idle and into their second half during a call:
// callOrBT gives "call", then "transfer". Plain kinds such as dtmf pass through unchanged in
// either state.
TEST(ShortcutTypes, CombinedKindsFollowTheCallAndLabelsTranslateByHalves) {
    const struct {
        const char* type;
        bool inCall;
        const char* resolved;
    } cases[] = {
        {"callOrBT", false, "call"},
        {"callOrBT", true, "transfer"},
        {"callOrAT", true, "attendedTransfer"},
        {"callOrConference", false, "call"},
        {"callOrConference", true, "conference"},
        {"dtmf", true, "dtmf"},
        {"video", false, "video"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveShortcutType(QString::fromLatin1(c.type), c.inCall),
                  QString::fromLatin1(c.resolved))
            << c.type << " in call " << c.inCall;
    // Index and label use the positions of one table, which the dialog's type boxes also follow,
    // with call at 0. A type missing from that table, such as message, gives -1 rather than
    // falling back to call.
    EXPECT_EQ(shortcutTypeIndex(QStringLiteral("call")), 0);
    EXPECT_EQ(shortcutTypeIndex(QStringLiteral("popURL")), 10);
    EXPECT_EQ(shortcutTypeIndex(QStringLiteral("message")), -1);
    EXPECT_EQ(shortcutTypeLabel(5), QStringLiteral("Call / Blind Transfer"));
    EXPECT_EQ(shortcutTypeLabel(8), QStringLiteral("Run Batch"));
}

TEST(ShortcutLayout, SevenBelowThePadMakeTwoColumnsAndTheRightColumnSharesTheHeight) {
    // Seven buttons in two columns need four rows of 25 pixels, from 356 to 456. The usable width
    // is 243 - 6 - 6 = 231, which is odd, so the left column gets 115 and the right one 116.
    const QSize page(243, 468 + 110);
    const auto below = shortcutSlots(7, true, page);
    ASSERT_EQ(below.size(), 7u);
    // 4 dialog units each side: 6 pixels; the panel starts 219 units down.
    const QRect expected[] = {
        {6, 356, 115, 25}, {121, 356, 116, 25}, {6, 381, 115, 25}, {121, 381, 116, 25},
        {6, 406, 115, 25}, {121, 406, 116, 25}, {6, 431, 115, 25},
    };
    // Odd indexes are the right column. Anchors are percentages of the page's later growth: each
    // column takes half of the extra width, the right one also shifts by half, and the rows move
    // down by all the extra height.
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(below[i].rect, expected[i]) << i;
        EXPECT_EQ(below[i].anchor.moveX, i % 2 ? 50 : 0) << i;
        EXPECT_EQ(below[i].anchor.sizeX, 50) << i;
        EXPECT_EQ(below[i].anchor.moveY, 100) << i;
    }
    // Three shortcuts stay in one column of the full 231 pixels, so the third begins at 356 + 2 *
    // 25 = 406 and takes 100 percent of any added width.
    const auto single = shortcutSlots(3, true, QSize(243, 553));
    EXPECT_EQ(single[2].rect, QRect(6, 406, 231, 25));
    EXPECT_EQ(single[2].anchor.sizeX, 100);

    // At the right: 180 pixels from the edge to 6 left of it, from 3 below
    // the top to 2 above the bottom; 463 / 4 leaves 3, one above, two below.
    const auto right = shortcutSlots(4, false, QSize(423, 468));
    // With 463 pixels for four buttons each gets 115. The first starts at 3 + 1 = 4 and the fourth
    // at 4 + 3 * 115 = 349, ending at 464, which is the two spare pixels plus the margin of 2
    // above the bottom at 468.
    ASSERT_EQ(right.size(), 4u);
    EXPECT_EQ(right[0].rect, QRect(243, 4, 174, 115));
    EXPECT_EQ(right[3].rect, QRect(243, 349, 174, 115));
    EXPECT_EQ(right[3].anchor.moveX, 100);
    // Each of the four takes a quarter of the added height, so the last one is pushed down by the
    // growth of the three above it, 75 percent, and grows by 25 itself.
    EXPECT_EQ(right[3].anchor.moveY, 75);
    EXPECT_EQ(right[3].anchor.sizeY, 25);
    // The height is shared out by the count, so an empty list needs its own answer: no slots at
    // all.
    EXPECT_TRUE(shortcutSlots(0, false, QSize(423, 468)).empty());
}

// Compares the shape the window was built with against the present one. Below the pad a changed
// count alters the height, so 3 to 4 restarts. At the right the column has a fixed width, so 3 to
// 7 only rebuilds, while 3 to 0 restarts because the column itself goes. While shortcuts are off
// before and after, the other fields do not matter.
TEST(ShortcutApplyRules, ANewStartOnlyWhenTheWindowsSizeChanges) {
    using S = ShortcutPanelShape;
    const struct {
        S built, now;
        ShortcutApply apply;
    } cases[] = {
        {{false, false, 0}, {false, true, 3}, ShortcutApply::Nothing},
        {{false, false, 0}, {true, false, 3}, ShortcutApply::Restart},
        {{true, false, 3}, {false, false, 3}, ShortcutApply::Restart},
        {{true, false, 3}, {true, true, 3}, ShortcutApply::Restart},
        {{true, true, 3}, {true, true, 3}, ShortcutApply::Rebuild},
        {{true, true, 3}, {true, true, 4}, ShortcutApply::Restart},
        {{true, false, 3}, {true, false, 7}, ShortcutApply::Rebuild},
        {{true, false, 3}, {true, false, 0}, ShortcutApply::Restart},
        {{true, false, 0}, {true, false, 0}, ShortcutApply::Rebuild},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(shortcutApply(c.built, c.now)), int(c.apply))
            << c.built.enabled << c.built.bottom << c.built.count << " -> " << c.now.enabled
            << c.now.bottom << c.now.count;
}

TEST(ShortcutRows, OnlyRowsThatCanActAreKept) {
    // Positions in the type table, as a row's type box would give them. A row carries this index
    // instead of the type's name, and -1 means that nothing is chosen.
    const int call = 0, transfer = 2, attended = 3, dtmf = 1;
    const QList<ShortcutRow> rows = {
        {QStringLiteral("Desk"), QStringLiteral("201"), QStringLiteral("x"), QStringLiteral("y"),
         call, false, true},
        {QStringLiteral("Empty call"), {}, {}, {}, call, false, false},
        {QStringLiteral("Transfer"), {}, {}, {}, transfer, false, false},
        {QStringLiteral("Consult"), {}, {}, {}, attended, false, false},
        {{}, QStringLiteral("202"), {}, {}, call, false, false},
        {QStringLiteral("No type"), QStringLiteral("203"), {}, {}, -1, false, false},
        {QStringLiteral("Night"),
         QStringLiteral("*1"),
         {},
         QStringLiteral("*2"),
         dtmf,
         true,
         false},
        {QStringLiteral("Day"), QStringLiteral("#1"), QStringLiteral("Evening"),
         QStringLiteral("#2"), dtmf, true, false},
    };
    // Five of the eight rows survive. A row needs a label and a type, and also a number unless it
    // is one of the two transfer kinds, which are kept without one. Order is preserved, so the
    // saved positions close up over the dropped rows.
    const QList<Shortcut> kept = shortcutsFromRows(rows);
    QStringList lines;
    for (const Shortcut& s : kept)
        lines << formatShortcutLine(s);
    // The fields are label, number, type, second number, busy-lamp flag and second label. Desk
    // loses its "x" and "y" because its toggle is off, and an empty second label is written as the
    // first, as for Night.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Desk;201;call;;1;Desk"),
                         QStringLiteral("Transfer;;transfer;;0;Transfer"),
                         QStringLiteral("Consult;;attendedTransfer;;0;Consult"),
                         QStringLiteral("Night;*1;dtmf;*2;0;Night"),
                         QStringLiteral("Day;#1;dtmf;#2;0;Evening"),
                     }));
}

TEST_F(ShortcutsFixture, PresenceReachesBusyLampsByAddressAndAnyShortcutByDirectoryNumber) {
    Shortcuts shortcuts;
    // Two entries share 201 but only the first is a busy lamp, so the two ways of addressing
    // presence can be told apart.
    shortcuts.setList({shortcut("Ann", "201", "call", true), shortcut("Ann too", "201", "call"),
                       shortcut("Bob", "202", "call", true)});
    int changes = 0;
    // The address of the counter serves as the listener's key. The counter goes up by one for each
    // presence call that matches, not for each shortcut changed.
    shortcuts.setPresenceListener(&changes, [&] { ++changes; });

    shortcuts.setShortcutPresence(presenceAddress(QStringLiteral("201")), 5, true, false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shortcuts.list()[0].presenceIcon, 5);
    EXPECT_TRUE(shortcuts.list()[0].ringing);
    EXPECT_EQ(shortcuts.list()[1].presenceIcon, 7) << "SIP presence reaches busy lamps only";
    EXPECT_TRUE(shortcuts.anyRinging());

    // A bare number with the last argument true comes from the directory. It changes both entries
    // for 201 yet raises the counter only from 1 to 2, and it also ends the ringing set before.
    shortcuts.setShortcutPresence(QStringLiteral("201"), 6, false, true);
    EXPECT_EQ(shortcuts.list()[0].presenceIcon, 6);
    EXPECT_EQ(shortcuts.list()[1].presenceIcon, 6) << "the directory reaches every shortcut";
    EXPECT_FALSE(shortcuts.anyRinging());
    shortcuts.setShortcutPresence(QStringLiteral("999"), 4, false, true);
    EXPECT_EQ(changes, 2) << "no shortcut of that number, nothing to show";

    EXPECT_TRUE(shortcuts.watches(presenceAddress(QStringLiteral("202"))));
    EXPECT_FALSE(shortcuts.watches(presenceAddress(QStringLiteral("203"))));
    // Only busy lamps go back to 7, the icon for an unknown state. The directory's 6 on the second
    // entry stays.
    shortcuts.resetShortcutPresence();
    EXPECT_EQ(shortcuts.list()[0].presenceIcon, 7);
    EXPECT_EQ(shortcuts.list()[1].presenceIcon, 6) << "not a busy lamp";

    // Clearing ends the watching of each busy-lamp number, once the list no
    // longer holds it (so that its buddy can go).
    QStringList unsubscribed;
    // Called with the bare number, so the address has to be rebuilt before asking watches(). The
    // check inside pins the order: the list is emptied first, then the numbers are released.
    shortcuts.unsubscribe = [&](const QString& number) {
        EXPECT_FALSE(shortcuts.watches(presenceAddress(number)));
        unsubscribed << number;
    };
    shortcuts.clearShortcuts();
    // 201 appears once although two shortcuts carry it, because the second is not a busy lamp.
    EXPECT_EQ(unsubscribed, (QStringList{QStringLiteral("201"), QStringLiteral("202")}));
    EXPECT_TRUE(shortcuts.list().isEmpty());
}

TEST_F(ShortcutsFixture, ToggleAlternatesItsNumbersAndLabels) {
    Shortcuts shortcuts;
    shortcuts.setList({toggle("Day", "#1", "Night", "#2"), shortcut("Desk", "201", "call")});
    QWidget page;
    page.resize(243 + 180, 468);
    // Declared after the list and the page it is given, so it is destroyed before either of them.
    ShortcutPanel panel(&page, shortcuts, false);
    QStringList ran;
    // The target the dispatcher takes: the second number only when there is one.
    panel.run = [&](const Shortcut& s, bool second) {
        ran << (second && !s.number2.isEmpty() ? s.number2 : s.number);
    };
    // Buttons are made from the list as it stands at this moment. A later setList() does not make
    // new ones, which the end of this test depends on.
    panel.buildShortcutButtons();
    page.show();
    ASSERT_EQ(panel.buttons().size(), 2u);
    QPushButton* day = panel.buttons()[0];
    QPushButton* desk = panel.buttons()[1];
    EXPECT_TRUE(day->isCheckable());
    EXPECT_FALSE(desk->isCheckable());

    QStringList texts;
    for (int i = 0; i < 3; ++i) {
        // The text is read after the click and so names what the next click will do: the first
        // click runs #1 and leaves "Night" showing.
        QTest::mouseClick(day, Qt::LeftButton);
        texts << day->text();
    }
    QTest::mouseClick(desk, Qt::LeftButton);
    QTest::mouseClick(desk, Qt::LeftButton);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("#1"), QStringLiteral("#2"), QStringLiteral("#1"),
                                QStringLiteral("201"), QStringLiteral("201")}));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Night"), QStringLiteral("Day"),
                                  QStringLiteral("Night")}));
    EXPECT_EQ(desk->text(), QStringLiteral("Desk"));

    // A list replaced without new buttons: clicks do nothing.
    shortcuts.setList({shortcut("Only", "1", "dtmf")});
    // The button was the second of two, and the list now holds a single entry. The count of five
    // runs must not move.
    QTest::mouseClick(desk, Qt::LeftButton);
    EXPECT_EQ(ran.size(), 5);

    // The buttons keep the right edge as the page grows.
    panel.buildShortcutButtons();
    page.resize(page.width() + 100, page.height() + 40);
    // QRect::right() is the last pixel inside, so a margin of 6 gives width - 7. The button is
    // read from buttons() again, as the earlier pointers belong to the previous build.
    EXPECT_EQ(panel.buttons()[0]->geometry().right(), page.width() - 7);
    // A single button has the full 463 pixels and takes all of the 40 added.
    EXPECT_EQ(panel.buttons()[0]->geometry().height(), 463 + 40);
}

TEST_F(ShortcutsFixture, BusyLampsShowTheirStateAndBlinkOnlyWhileRinging) {
    Shortcuts shortcuts;
    shortcuts.setList({shortcut("Ann", "201", "call", true), shortcut("Desk", "300", "call")});
    QWidget page;
    page.resize(243, 468 + 60);
    ShortcutPanel panel(&page, shortcuts, true);
    panel.buildShortcutButtons();
    EXPECT_EQ(panel.shownIcon(0), 7) << "unknown until told";
    EXPECT_EQ(panel.shownIcon(1), -1) << "not a busy lamp";

    shortcuts.setShortcutPresence(presenceAddress(QStringLiteral("201")), 5, true, false);
    EXPECT_TRUE(panel.blinking());
    QList<int> frames;
    for (int i = 0; i < 4; ++i) {
        // Waiting a little longer than one blink period lets the timer fire between samples, so
        // four samples catch both frames: icon 0 and the state's own icon 5.
        QTest::qWait(ShortcutPanel::kBlinkMs + 60);
        frames << panel.shownIcon(0);
    }
    EXPECT_TRUE(frames.contains(0) && frames.contains(5)) << frames.size();

    shortcuts.setShortcutPresence(presenceAddress(QStringLiteral("201")), 6, false, false);
    // The end of ringing stops the blinking at once and must leave the new state's icon, not
    // whichever frame was showing.
    EXPECT_FALSE(panel.blinking());
    EXPECT_EQ(panel.shownIcon(0), 6);
    // The directory's list also marks shortcuts that are not busy lamps.
    shortcuts.setShortcutPresence(QStringLiteral("300"), 4, false, true);
    EXPECT_EQ(panel.shownIcon(1), 4);
}

TEST_F(ShortcutsFixture, TheDialogShowsTheListAndSaveWritesItWithTheOptions) {
    SettingsStore& store = settingsStore();
    store.enableShortcuts = true;
    Desktop desktop(store);
    Shortcut old = shortcut("Video", "401", "video");
    desktop.shortcuts.setList(
        {old, toggle("Day", "#1", "Night", "#2"), shortcut("Ann", "201", "call", true)});
    // Makes the window count as built with this very list. Otherwise the first save could see a
    // changed shape and ask for a restart, and the zero checked below would mean nothing.
    desktop.shortcuts.builtShape = desktop.shortcuts.currentShape();
    int restarts = 0;
    desktop.onRestartRequested = [&] {
        ++restarts;
    };

    auto* dialog = new ShortcutsDialog(desktop);
    dialog->show();
    // isVisible() is false for children of a window that is not shown, so the visibility checks
    // below need the dialog on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Widgets are found by object name, with rows counted from 1. The keys in the ini file count
    // from 0, so row 1 is saved under "0".
    const auto field = [&](const char* name, int row) {
        return dialog->findChild<QLineEdit*>(
            QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(row));
    };
    const auto box = [&](const char* name, int row) {
        return dialog->findChild<QCheckBox*>(
            QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(row));
    };
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("type 1"))->currentIndex(), 0)
        << "video shows as Call";
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("type 2"))->currentText(),
              QStringLiteral("DTMF"));
    EXPECT_TRUE(box("toggle", 2)->isChecked());
    EXPECT_TRUE(field("number2", 2)->isVisible());
    EXPECT_EQ(field("number2", 2)->text(), QStringLiteral("#2"));
    EXPECT_FALSE(field("number2", 1)->isVisible());
    EXPECT_TRUE(box("blf", 3)->isChecked());
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("type 12"))->currentIndex(), 0);

    // The second pair comes and goes with "Toggle"; so do its titles.
    QTest::mouseClick(box("toggle", 2), Qt::LeftButton);
    EXPECT_FALSE(field("label2", 2)->isVisible());
    // Counts the visible titles ending in " 2". They show as long as some row is toggled: none
    // after row 2 is switched off, both once row 3 is on.
    const auto titles = [&] {
        int shown = 0;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text().endsWith(QStringLiteral(" 2")) && label->isVisible())
                ++shown;
        return shown;
    };
    EXPECT_EQ(titles(), 0);
    QTest::mouseClick(box("toggle", 3), Qt::LeftButton);
    EXPECT_TRUE(field("number2", 3)->isVisible());
    EXPECT_EQ(titles(), 2);
    // Switched back off, so Ann is saved without a second pair.
    QTest::mouseClick(box("toggle", 3), Qt::LeftButton);

    // Only a label changes: the same panel, no new start.
    field("label", 1)->setText(QStringLiteral("Lobby"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(restarts, 0);
    const ProfileFile file = ProfileFile::load(store.iniFilePath);
    // The type was shown as Call, and saving writes what is shown: the former video entry comes
    // back as call.
    EXPECT_EQ(file.read(u"Shortcuts", u"0"), QStringLiteral("Lobby;401;call;;0;Lobby"));
    // Day had its toggle switched off, so #2 is gone from the file and the second label repeats
    // the first.
    EXPECT_EQ(file.read(u"Shortcuts", u"1"), QStringLiteral("Day;#1;dtmf;;0;Day"));
    EXPECT_EQ(file.read(u"Shortcuts", u"2"), QStringLiteral("Ann;201;call;;1;Ann"));
    // The unused rows have no label and leave no key behind, not even an empty one.
    EXPECT_FALSE(file.rawValue(u"Shortcuts", u"3"));
    EXPECT_EQ(desktop.shortcuts.list().size(), 3);

    // "Bottom Position": the window changes, the options are written first.
    auto* again = new ShortcutsDialog(desktop);
    again->show();
    QTest::mouseClick(again->findChild<QCheckBox*>(QStringLiteral("shortcutsBottom")),
                      Qt::LeftButton);
    QTest::mouseClick(again->saveButton(), Qt::LeftButton);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(ProfileFile::load(store.iniFilePath).read(u"Settings", u"shortcutsBottom"),
              QStringLiteral("1"));
    // Both dialogs were handed the desktop, so they go before it does at the end of the scope.
    delete again;
    delete dialog;
}
