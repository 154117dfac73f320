// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's rules as data: its menu, its placement, the growth for
// shortcuts, proportional resizing and its keyboard.
#include "ui/controls/AnchoredResizing.h"
#include "ui/main/KeyTable.h"
#include "ui/main/MainMenu.h"
#include "ui/main/WindowPlacement.h"

#include "../QtPrinters.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// "text | command | checked" per entry; submenus as "text > [children]".
QStringList describe(const std::vector<MenuEntry>& entries) {
    // One line per entry lets a whole menu be compared as a string list, where a failure shows the
    // text, command and mark that differ.
    QStringList lines;
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::Separator:
            lines << QStringLiteral("-");
            break;
        case MenuEntry::Kind::Submenu:
            // A submenu takes one line however deep it is: its children go through the same
            // function and are joined inside the brackets.
            lines << entry.text + QStringLiteral(" > [") + describe(entry.children).join(u", ") +
                         u']';
            break;
        case MenuEntry::Kind::Item:
            // The mark is written for checkable entries alone, so an entry that is switched off ("
            // | off") stays distinct from one that cannot be checked at all.
            lines << QStringLiteral("%1 | %2%3")
                         .arg(entry.text)
                         .arg(entry.command)
                         .arg(entry.checkable ? (entry.checked ? QStringLiteral(" | on")
                                                               : QStringLiteral(" | off"))
                                              : QString());
            break;
        }
    }
    return lines;
}

// What follows the account entries when the state is otherwise at its defaults and the website is
// on. With no account it is the whole menu. Order and separators count, since it is compared entry
// by entry.
const QStringList kCommonTail = {
    QStringLiteral("Add Account... | 32771"),
    QStringLiteral("Settings\tCtrl+P | 32789"),
    QStringLiteral("-"),
    QStringLiteral("Shortcuts\tCtrl+S | 32798"),
    QStringLiteral("-"),
    QStringLiteral("Always on Top | 32776 | off"),
    QStringLiteral("Export/Import > [Export Configuration | 32819, Import Configuration | 32818, "
                   "-, Export Call Log | 32820, Import Call Log | 32821, -, Export Contacts | "
                   "32822, Import Contacts | 32823]"),
    QStringLiteral("Save diagnostics... | 32824"),
    QStringLiteral("-"),
    QStringLiteral("Visit Website\tCtrl+W | 32791"),
    QStringLiteral("-"),
    QStringLiteral("Version 3.22.5 | 0"),
    QStringLiteral("-"),
    QStringLiteral("Exit\tCtrl+Q | 32784"),
};

} // namespace

// With a single account the menu names the action, not the account: "Make Active" carries the
// first account's command, 40000, and its check mark tells whether that account is active.
TEST(MainMenu, OneAccountIsMadeActiveOrEditedFromTheTop) {
    MainMenuState state;
    state.website = true;
    state.accounts = {{QStringLiteral("Office"), QStringLiteral("alice"), QStringLiteral("pbx")}};
    // Accounts are counted from 1 here, and 0 means that none is active.
    state.activeAccount = 1;
    EXPECT_EQ(describe(buildMainMenu(state)),
              QStringList({QStringLiteral("Make Active | 40000 | on"),
                           QStringLiteral("Edit Account\tCtrl+M | 40100")}) +
                  kCommonTail);
    // Only the mark changes when no account is active. The command stays 40000, so the entry can
    // still activate the account.
    state.activeAccount = 0;
    EXPECT_EQ(describe(buildMainMenu(state)).first(), QStringLiteral("Make Active | 40000 | off"));
}

// With several accounts each gets its own entry, with 40000 plus its index from 0 as the command.
// The active account 2 is therefore the entry with 40001. An account without a label is listed as
// user@domain, as bob is.
TEST(MainMenu, ThreeAccountsAreListedWithTheActiveOneChecked) {
    MainMenuState state;
    state.accounts = {{QStringLiteral("Office"), QStringLiteral("alice"), QStringLiteral("pbx")},
                      {QString(), QStringLiteral("bob"), QStringLiteral("sip.example")},
                      {QStringLiteral("Home"), QStringLiteral("carol"), QStringLiteral("h")}};
    state.activeAccount = 2;
    state.enableLocalAccount = true;
    state.alwaysOnTop = true;
    state.enableLog = true;
    const QStringList menu = describe(buildMainMenu(state));
    // The first seven lines cover the three accounts, their separator, one "Edit Account", "Add
    // Account..." and the local account's entry. "Edit Account" carries 40100 although the second
    // account is active, so that number does not tell which account is meant.
    EXPECT_EQ(menu.mid(0, 7),
              QStringList({QStringLiteral("Office | 40000 | off"),
                           QStringLiteral("bob@sip.example | 40001 | on"),
                           QStringLiteral("Home | 40002 | off"), QStringLiteral("-"),
                           QStringLiteral("Edit Account\tCtrl+M | 40100"),
                           QStringLiteral("Add Account... | 32771"),
                           QStringLiteral("Edit Local Account\tCtrl+L | 32808")}));
    EXPECT_TRUE(menu.contains(QStringLiteral("Always on Top | 32776 | on")));
    EXPECT_TRUE(menu.contains(QStringLiteral("View Log File | 32786")));

    // No account active: "Edit Account" lists them.
    state.activeAccount = 0;
    // Index 4 is the entry after three accounts and a separator. In the submenu the commands are
    // 40100 plus the account's index from 0, so they do tell the accounts apart.
    EXPECT_EQ(describe(buildMainMenu(state)).at(4),
              QStringLiteral("Edit Account > [Office | 40100, bob@sip.example | 40101, "
                             "Home | 40102]"));
}

TEST(MainMenu, NoAccountStartsWithAddAccount) {
    MainMenuState state;
    state.website = true;
    EXPECT_EQ(describe(buildMainMenu(state)), kCommonTail);
}

// A build without a site has no "Visit Website" (nor its separator).
TEST(MainMenu, WithoutASiteThereIsNoWebsiteToVisit) {
    MainMenuState state;
    state.website = false;
    QStringList expected = kCommonTail;
    // The entry is looked up by its full text, so a change to it in kCommonTail has to be made
    // here too. It stands at index 9, and removing two lines from index 8 takes the separator
    // above it as well, which leaves a single separator between "Save diagnostics..." and the
    // version.
    const qsizetype visit = expected.indexOf(QStringLiteral("Visit Website\tCtrl+W | 32791"));
    expected.remove(visit - 1, 2);
    EXPECT_EQ(describe(buildMainMenu(state)), expected);
}

// A main position of 0, 0 counts as a first start: the window goes to the bottom-right corner,
// 1280 - 243 = 1037 and 800 - 548 = 252. The call window stands directly to its left, 1037 - 550 =
// 487. A shortcut panel of 180 moves both left by that much, to 857 and 307.
TEST(WindowPlacement, FirstStartCornerClampingAndTheCallWindow) {
    const QRect screen(0, 0, 1280, 800);
    struct Case {
        const char* name;
        int mainX, mainY;
        int panelWidth;
        QRect main;
        QRect calls;
    } cases[] = {
        {"first start: bottom-right corner", 0, 0, 0, {1037, 252, 243, 548}, {487, 252, 550, 548}},
        {"first start with the shortcut panel",
         0,
         0,
         180,
         {857, 252, 243, 548},
         {307, 252, 550, 548}},
        {"saved inside", 100, 50, 0, {100, 50, 243, 548}, {0, 50, 550, 548}},
        {"past the right and bottom edges",
         5000,
         5000,
         0,
         {1037, 252, 243, 548},
         {487, 252, 550, 548}},
        {"before the left and top edges", -300, -20, 0, {0, 0, 243, 548}, {0, 0, 550, 548}},
    };
    // None of these cases gives the call window a place of its own, so it follows the main window
    // and is reported as newly placed. For "saved inside" it would start at 100 - 550 = -450 and
    // is held at the left edge, 0.
    for (const Case& c : cases) {
        PlacementInput in;
        in.bounds = screen;
        in.workArea = screen;
        in.currentSize = QSize(243, 548);
        in.mainX = c.mainX;
        in.mainY = c.mainY;
        in.shortcutPanelWidth = c.panelWidth;
        const Placement placed = placeWindows(in);
        EXPECT_EQ(placed.main, c.main) << c.name;
        EXPECT_EQ(placed.calls, c.calls) << c.name;
        EXPECT_TRUE(placed.callsPositionNew) << c.name;
    }

    // Saved sizes win; a saved call window keeps its place, clamped.
    PlacementInput in;
    // The bounds run from x = -1920 to 1280, so a negative main position is valid here and must
    // not be mistaken for one off the screen.
    in.bounds = QRect(-1920, 0, 3200, 1080); // two screens with multiMonitor
    in.workArea = QRect(0, 0, 1280, 800);
    in.currentSize = QSize(243, 548);
    in.mainX = -1500;
    in.mainY = 100;
    in.mainW = 300;
    in.mainH = 600;
    in.messagesX = -2500;
    in.messagesY = 900;
    in.messagesW = 400;
    const Placement placed = placeWindows(in);
    EXPECT_EQ(placed.main, QRect(-1500, 100, 300, 600));
    EXPECT_FALSE(placed.callsPositionNew);
    // The saved x of -2500 is raised to the left bound, -1920. The saved y of 900 is lowered to
    // 1080 - 600 = 480, so that the window ends at the lower bound. The width is the saved 400. No
    // height was saved for the call window, and it takes the main window's 600.
    EXPECT_EQ(placed.calls, QRect(-1920, 480, 400, 600));
}

// The first start's corner is that of the work area under the pointer, which
// need not begin at 0,0, with the window's frame inside it.
TEST(WindowPlacement, FirstStartCornerIsInsideTheWorkAreaWithTheFrame) {
    // The frame is the extra width and height that the window manager adds around the contents. It
    // has to be taken off before the corner is worked out, or the title bar and borders would push
    // the window over the edge.
    const struct {
        const char* name;
        QRect workArea;
        QSize frame;
        QPoint corner; // the frame's bottom-right, just outside
    } cases[] = {
        {"a panel at the top", {0, 27, 1280, 773}, {0, 0}, {1280, 800}},
        {"a monitor at the left", {-1920, 0, 1920, 1080}, {0, 0}, {0, 1080}},
        {"framed", {0, 27, 1280, 773}, {10, 37}, {1280, 800}},
    };
    for (const auto& c : cases) {
        PlacementInput in;
        in.bounds = c.workArea;
        in.workArea = c.workArea;
        in.frame = c.frame;
        in.currentSize = QSize(243, 548);
        const Placement placed = placeWindows(in);
        // The placed position is that of the frame's top-left, while the placed size is that of
        // the contents, so the frame is added to the size only. In the framed case the outer size
        // is 253 by 585, which puts the top-left at 1027, 215.
        const QRect framed(placed.main.topLeft(), placed.main.size() + c.frame);
        // Adding width and height gives the point just past the last pixel. QRect::bottomRight()
        // would be one less in both directions and would not match the corners in the table.
        EXPECT_EQ(framed.topLeft() + QPoint(framed.width(), framed.height()), c.corner) << c.name;
        EXPECT_TRUE(c.workArea.contains(framed)) << c.name;
    }
}

// The height grows by 18 even without a panel. A panel at the side adds 180 to the width, whatever
// the count; one at the bottom adds height by its rows, and nothing when there are no shortcuts.
// Four shortcuts add 110 and six add 160. Seven add 110 again, as four rows of two would, and
// twelve add 160, as six rows of two would.
TEST(WindowPlacement, ShortcutPanelGrowsTheWindow) {
    struct Case {
        bool enabled, bottom;
        int count;
        QSize growth;
    } cases[] = {
        {false, false, 5, {0, 18}}, {true, false, 5, {180, 18}}, {true, true, 0, {0, 18}},
        {true, true, 4, {0, 128}},  {true, true, 6, {0, 178}},   {true, true, 7, {0, 128}},
        {true, true, 12, {0, 178}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortcutPanelGrowth(c.enabled, c.bottom, c.count), c.growth)
            << c.enabled << c.bottom << c.count;
}

// The four anchor numbers are percentages of the window's growth, for x, y, width and height in
// that order.
TEST(AnchoredResizing, ControlsMoveAndGrowByTheirShareOfTheGrowth) {
    // A window grown by 100 pixels in width moves a control anchored
    // (100, 0, 0, 0) by 100 and widens one anchored (0, 0, 50, 0) by 50;
    // shares are cut to whole pixels.
    EXPECT_EQ(anchoredRect({10, 20, 30, 40}, {100, 0}, {100, 0, 0, 0}), QRect(110, 20, 30, 40));
    EXPECT_EQ(anchoredRect({10, 20, 30, 40}, {100, 0}, {0, 0, 50, 0}), QRect(10, 20, 80, 40));
    // Growth of 7 and 9 gives shares of 2.8, 3.6, 1.4 and 1.8, which are cut to 2, 3, 1 and 1.
    EXPECT_EQ(anchoredRect({10, 20, 30, 40}, {7, 9}, {40, 40, 20, 20}), QRect(12, 23, 31, 41));
    // Half of -7 is -3.5 and is cut towards zero to -3, so x becomes 7. Rounding down would give
    // 6.
    EXPECT_EQ(anchoredRect({10, 20, 30, 40}, {-7, 0}, {50, 0, 0, 0}), QRect(7, 20, 30, 40));

    QWidget window;
    window.resize(200, 100);
    auto* mover = new QWidget(&window);
    mover->setGeometry(150, 10, 40, 20);
    auto* grower = new QWidget(&window);
    grower->setGeometry(10, 40, 100, 50);
    // Made while the window still measures 200 by 100, the size from which growth is counted and
    // which becomes the minimum size. Resizing the window before this would change both.
    AnchoredResizing resizing(&window);
    resizing.anchor(mover, {100, 0, 0, 0});
    resizing.anchor(grower, {0, 0, 50, 100});
    window.resize(300, 130);
    // The growth is 100 by 30. The mover's x goes from 150 to 250 and its height stays as it was;
    // the grower widens by half of 100 and gains all 30 in height, from 50 to 80.
    resizing.apply();
    EXPECT_EQ(mover->geometry(), QRect(250, 10, 40, 20));
    EXPECT_EQ(grower->geometry(), QRect(10, 40, 150, 80));
    EXPECT_EQ(window.minimumSize(), QSize(200, 100)) << "never smaller than built";
}

TEST(KeyTable, KeysAndTheirModifiers) {
    using K = KeyAction::Kind;
    // The flags after the key are Ctrl, Alt and Shift, then one that makes Escape and F10 lead
    // back to the page. Those left out are false. An expected action of {} means that the table
    // does not claim the key.
    struct Case {
        KeyPress press;
        KeyAction action;
    } cases[] = {
        {{Qt::Key_F2}, {K::AnswerRinging}},
        {{Qt::Key_F2, true}, {}}, // Ctrl down, Alt up: not F2's
        {{Qt::Key_F2, true, true}, {K::AnswerRinging}},
        {{Qt::Key_F4, false, true}, {K::HangupAll}}, // Alt+F4 ends calls, not the window
        {{Qt::Key_Escape}, {}},
        {{Qt::Key_Escape, false, false, false, true}, {K::FocusPage}},
        {{Qt::Key_Tab, true}, {K::NextTab}},
        {{Qt::Key_Tab, true, false, true}, {K::PreviousTab}},
        {{Qt::Key_Backtab, true, false, true}, {K::PreviousTab}},
        {{Qt::Key_Tab}, {}},
        {{Qt::Key_I, true}, {K::Command, kCommandMicrophoneMute}},
        {{Qt::Key_QuoteLeft, true}, {K::Command, kCommandMicrophoneMute}},
        {{Qt::Key_O, true}, {K::Command, kCommandSpeakerMute}},
        {{Qt::Key_Q, true}, {K::Command, kCommandExit}},
        {{Qt::Key_Q, true, true}, {}}, // Ctrl+Alt: not a Ctrl combination
        {{Qt::Key_S, true}, {K::Command, kCommandShortcuts}},
        {{Qt::Key_P, true}, {K::Command, kCommandSettings}},
        {{Qt::Key_L, true}, {K::Command, kCommandEditLocalAccount}},
        {{Qt::Key_M, true}, {K::Command, kCommandEditAccountFirst}},
        // Ctrl+W visits the site, in a build that has one.
        {{Qt::Key_W, true},
         hasVendorSite() ? KeyAction{K::Command, kCommandVisitWebsite} : KeyAction{}},
        {{Qt::Key_Q}, {}},
        {{Qt::Key_F10}, {K::FocusMenuButton}},
        {{Qt::Key_F10, false, false, false, true}, {K::FocusPage}},
    };
    // The printed key and modifiers identify the failing row, as the cases have no names. Shift
    // and the last flag are not printed, so rows that differ in those alone look alike in a
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(keyPressAction(c.press), c.action)
            << c.press.key << " ctrl " << c.press.ctrl << " alt " << c.press.alt;
    // The argument alone decides here: false leads to the menu button, true to no action.
    EXPECT_EQ(altReleasedAlone(false), KeyAction{K::FocusMenuButton});
    EXPECT_EQ(altReleasedAlone(true), KeyAction{});
}
