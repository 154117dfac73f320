// SPDX-License-Identifier: GPL-2.0-or-later
// The call window's rules: which buttons the current call shows, the tabs'
// icons, the transfer and conference menus, and where Last Call and closing
// the window go.
#include "ui/calls/CallWindowRules.h"

#include "sip/CallTabs.h"

#include "../QtPrinters.h"

#include <pjsua-lib/pjsua.h>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// States and media statuses are both plain ints here, and call() takes them side by side, so the
// compiler does not notice when the two are swapped. The state comes first.
constexpr int kIncoming = PJSIP_INV_STATE_INCOMING;
constexpr int kCalling = PJSIP_INV_STATE_CALLING;
constexpr int kEarly = PJSIP_INV_STATE_EARLY;
constexpr int kConnecting = PJSIP_INV_STATE_CONNECTING;
constexpr int kConfirmed = PJSIP_INV_STATE_CONFIRMED;
constexpr int kDisconnected = PJSIP_INV_STATE_DISCONNECTED;
constexpr int kActive = PJSUA_CALL_MEDIA_ACTIVE;
constexpr int kLocalHold = PJSUA_CALL_MEDIA_LOCAL_HOLD;
constexpr int kRemoteHold = PJSUA_CALL_MEDIA_REMOTE_HOLD;
constexpr int kNoMedia = PJSUA_CALL_MEDIA_NONE;

// Builds the view of one call as the rules get it. Leaving out the media status means no media.
// Fields without a parameter, such as encrypted, are set by the test on the returned view.
CallView call(int id, int state, int media = PJSUA_CALL_MEDIA_NONE, bool incoming = false,
              bool inConference = false, const char* label = "") {
    CallView view;
    view.callId = id;
    view.state = state;
    view.mediaStatus = media;
    view.incoming = incoming;
    // Follows from the media status: kLocalHold gives true, kNoMedia gives false. A case that
    // needs media without a status has to set this field afterwards.
    view.hasMedia = media != PJSUA_CALL_MEDIA_NONE;
    view.inConference = inConference;
    view.label = QString::fromUtf8(label);
    return view;
}

// "call answer end hold checked transfer conference", the buttons shown.
QString shown(const CallButtons& b) {
    // The words come in the order of the table below, not in the order of the buttons on screen,
    // so the expected strings must keep that order. No button at all gives an empty string.
    QStringList names;
    // A field of CallButtons takes part in the comparison through its row here. "checked" is not a
    // button but the pressed state of Hold, so a call held on this side reads "end hold checked
    // transfer conference".
    const std::pair<bool, const char*> all[] = {{b.call, "call"},
                                                {b.answer, "answer"},
                                                {b.end, "end"},
                                                {b.hold, "hold"},
                                                {b.holdChecked, "checked"},
                                                {b.transfer, "transfer"},
                                                {b.conference, "conference"}};
    for (const auto& [on, name] : all)
        if (on)
            names << QString::fromLatin1(name);
    return names.join(u' ');
}

// One line per item: its text, "(off)" when greyed, a submenu's items after ":".
QStringList describe(const std::vector<CallMenuItem>& items) {
    // Turns a menu into text that can be compared with one list. A Merge submenu with two entries
    // becomes "Merge: Bob#2, Conference#3", where the number after "#" is the call id the entry
    // acts on.
    QStringList lines;
    for (const CallMenuItem& item : items) {
        QString line = item.text;
        if (!item.enabled)
            line += QStringLiteral(" (off)");
        // An item without a command of its own is taken as a submenu. It gets its ": " even when
        // it has no children, which is why an empty greyed one reads "Merge (off): " with a space
        // at the end.
        if (item.command == CallCommand::None) {
            QStringList children;
            // A child is written with its text and call id; its enabled flag does not reach the
            // text.
            for (const CallMenuItem& child : item.children)
                children << QStringLiteral("%1#%2").arg(child.text).arg(child.callId);
            line += QStringLiteral(": ") + children.join(QStringLiteral(", "));
        }
        lines << line;
    }
    return lines;
}

} // namespace

// Goes through a call's life from no tab to disconnecting. Call and Answer appear together while
// an incoming call is ringing or early, and both are gone at connecting. Transfer and Conference
// come with the early state, Hold with the confirmed one. A hold by the peer leaves Hold
// unchecked, as the user here has not pressed it.
TEST(CallButtons, FollowTheCurrentCall) {
    const struct Case {
        const char* name;
        bool hasTab;
        // An empty value stands for a tab without a call. That is not the same as having no tab:
        // the tab alone still offers Call.
        std::optional<CallView> call;
        const char* expected;
    } cases[] = {
        {"no tab", false, std::nullopt, ""},
        {"tab without call", true, std::nullopt, "call"},
        {"incoming ringing", true, call(1, kIncoming, kNoMedia, true), "call answer end"},
        {"incoming early", true, call(1, kEarly, kNoMedia, true),
         "call answer end transfer conference"},
        {"outgoing calling", true, call(1, kCalling), "end"},
        {"outgoing early", true, call(1, kEarly), "end transfer conference"},
        {"connecting", true, call(1, kConnecting, kNoMedia, true), "end transfer conference"},
        {"confirmed active", true, call(1, kConfirmed, kActive), "end hold transfer conference"},
        {"held here", true, call(1, kConfirmed, kLocalHold),
         "end hold checked transfer conference"},
        {"held by the peer", true, call(1, kConfirmed, kRemoteHold),
         "end hold transfer conference"},
        {"disconnecting", true, call(1, kDisconnected), "end"},
    };
    // The row's name is printed on failure, and EXPECT lets the remaining rows run.
    for (const Case& c : cases)
        EXPECT_EQ(shown(callButtons(c.hasTab, c.call)), QString::fromLatin1(c.expected)) << c.name;
}

TEST(CallButtons, HoldIsCheckedOnlyForACallWithMedia) {
    // The status stays kNoMedia through both checks and just hasMedia changes, so the two results
    // show that the check mark depends on that flag as well as on the status.
    CallView noMedia = call(1, kConfirmed, kNoMedia);
    EXPECT_FALSE(callButtons(true, noMedia).holdChecked);
    noMedia.hasMedia = true; // media held without a stream left
    EXPECT_TRUE(callButtons(true, noMedia).holdChecked);
}

// A live call decides the icon before the unread mark does: the rows "ringing in" and "connected"
// have unread set and still expect the call's icon. Without a call, an unread tab shows Missed or
// Unread, depending on whether the call was ever connected.
TEST(TabIcons, ShowTheCallStateThenMissedOrUnread) {
    // Serves both the incoming and the outgoing rows, so the direction of their icons must come
    // from the call, not from the tab.
    CallTab ringing;
    CallTab missed;
    missed.incoming = true;
    missed.state = kTabEnded;
    // Differs from the missed tab in the connected flag alone, which is what turns the expected
    // icon from Missed into Unread.
    CallTab answered = missed;
    answered.connected = true;
    CallTab outgoingEnded;
    outgoingEnded.state = kTabEnded;
    // call() has no parameter for encryption, so these two views are completed by hand.
    CallView encrypted = call(1, kConfirmed, kActive);
    encrypted.encrypted = true;
    CallView conferenceEncrypted = call(1, kConfirmed, kActive, false, true);
    conferenceEncrypted.encrypted = true;

    const struct Case {
        const char* name;
        // Refers to one of the tabs above and does not copy it: they must outlive the table, and a
        // later change to one would show in each row that uses it.
        const CallTab& tab;
        std::optional<CallView> call;
        bool unread;
        TabIcon expected;
    } cases[] = {
        {"ringing in", ringing, call(1, kIncoming, kNoMedia, true), true, TabIcon::Incoming},
        {"ringing out", ringing, call(1, kEarly), false, TabIcon::Outgoing},
        {"connecting", ringing, call(1, kConnecting, kNoMedia, true), false, TabIcon::Incoming},
        {"connected", ringing, call(1, kConfirmed, kActive), true, TabIcon::Connected},
        {"encrypted", ringing, encrypted, false, TabIcon::ConnectedEncrypted},
        {"conference", ringing, call(1, kConfirmed, kActive, false, true), false,
         TabIcon::Conference},
        {"conference encrypted", ringing, conferenceEncrypted, false, TabIcon::ConferenceEncrypted},
        {"held here", ringing, call(1, kConfirmed, kLocalHold), false, TabIcon::Held},
        {"held, no stream", ringing, call(1, kConfirmed, kNoMedia), false, TabIcon::Held},
        {"held by peer", ringing, call(1, kConfirmed, kRemoteHold), false, TabIcon::RemoteHeld},
        {"held by peer in conference", ringing, call(1, kConfirmed, kRemoteHold, false, true),
         false, TabIcon::RemoteHeldConference},
        {"missed, unread", missed, std::nullopt, true, TabIcon::Missed},
        {"answered, ended, unread", answered, std::nullopt, true, TabIcon::Unread},
        {"answered, ended, seen", answered, std::nullopt, false, TabIcon::None},
        {"outgoing ended", outgoingEnded, std::nullopt, false, TabIcon::None},
        {"its call disconnecting", missed, call(1, kDisconnected, kNoMedia, true), false,
         TabIcon::Missed},
    };
    // A confirmed call with neither media nor a stream is expected to show Held here, although
    // callButtons leaves Hold unchecked for the same view. The two rules differ on purpose in
    // these tests, so a change to one should not be carried over to the other.
    for (const Case& c : cases)
        EXPECT_EQ(int(tabIcon(c.tab, c.call, c.unread)), int(c.expected)) << c.name;
}

TEST(TransferMenu, OffersTheOtherCallsOutsideTheConference) {
    // The call being transferred. It is a separate argument and does not appear among the others,
    // so the menu has no need to filter it out.
    const CallView current = call(1, kConfirmed, kActive, false, false, "Alice");
    const struct Case {
        const char* name;
        CallView current;
        // In the second row five calls shrink to two. Bob is confirmed and Carol is ringing in, so
        // both stay. Dan is an outgoing call not yet answered, Eve is in the conference and Fay is
        // disconnecting, so they drop out.
        std::vector<CallView> others;
        QStringList expected;
    } cases[] = {
        {"alone",
         current,
         {},
         {QStringLiteral("Blind Transfer"), QStringLiteral("Attended Transfer")}},
        {"other calls",
         current,
         {call(2, kConfirmed, kLocalHold, false, false, "Bob"),
          call(3, kIncoming, kNoMedia, true, false, "Carol"),
          call(4, kEarly, kNoMedia, false, false, "Dan"),
          call(5, kConfirmed, kActive, false, true, "Eve"),
          call(6, kDisconnected, kNoMedia, true, false, "Fay")},
         {QStringLiteral("Blind Transfer"), QStringLiteral("Attended Transfer"),
          QStringLiteral("Transfer Call to: Bob#2, Carol#3")}},
        {"current in the conference",
         call(1, kConfirmed, kActive, false, true, "Alice"),
         {call(2, kConfirmed, kLocalHold, false, false, "Bob")},
         {QStringLiteral("Blind Transfer (off)"), QStringLiteral("Attended Transfer (off)")}},
    };
    // With no other call the submenu is missing altogether, unlike Merge in the conference menu,
    // which stays and is greyed. It is also missing when the current call is in the conference,
    // even though Bob could be offered.
    for (const Case& c : cases)
        EXPECT_EQ(describe(transferMenu(c.current, c.others)), c.expected) << c.name;
}

// Merge needs a confirmed current call and confirmed others. Members of the conference fold into
// one entry that carries the id of the first: Carol is 3 and Dan is 4, so the entry is
// "Conference#3". If the current call is itself a member, that entry is gone and just the calls
// outside are offered.
TEST(ConferenceMenu, MergesOtherConfirmedCallsAndTheConferenceOnce) {
    // The end of the menu for a current call outside the conference: the items are there but
    // greyed. The last row, with a member as current call, expects the same three enabled.
    const QStringList outside = {QStringLiteral("Separate (Alice) (off)"),
                                 QStringLiteral("Separate All (off)"),
                                 QStringLiteral("Disconnect (Alice) (off)")};
    const struct Case {
        const char* name;
        CallView current;
        std::vector<CallView> others;
        QStringList expected;
    } cases[] = {
        {"nothing to merge",
         call(1, kConfirmed, kActive),
         {call(2, kEarly, kNoMedia, false, false, "Bob")},
         QStringList{QStringLiteral("Add"), QStringLiteral("Merge (off): "),
                     QStringLiteral("Merge All (off)")} +
             outside},
        {"calls and a conference",
         call(1, kConfirmed, kActive),
         {call(2, kConfirmed, kLocalHold, false, false, "Bob"),
          call(3, kConfirmed, kLocalHold, false, true, "Carol"),
          call(4, kConfirmed, kLocalHold, false, true, "Dan"),
          call(5, kIncoming, kNoMedia, true, false, "Eve")},
         QStringList{QStringLiteral("Add"), QStringLiteral("Merge: Bob#2, Conference#3"),
                     QStringLiteral("Merge All")} +
             outside},
        {"not confirmed yet",
         call(1, kConnecting),
         {call(2, kConfirmed, kLocalHold, false, false, "Bob")},
         QStringList{QStringLiteral("Add"), QStringLiteral("Merge (off): "),
                     QStringLiteral("Merge All (off)")} +
             outside},
        {"member of the conference",
         call(1, kConfirmed, kActive, false, true),
         {call(2, kConfirmed, kActive, false, true, "Bob"),
          call(3, kConfirmed, kLocalHold, false, false, "Carol")},
         {QStringLiteral("Add (off)"), QStringLiteral("Merge: Carol#3"),
          QStringLiteral("Merge All"), QStringLiteral("Separate (Alice)"),
          QStringLiteral("Separate All"), QStringLiteral("Disconnect (Alice)")}},
    };
    // The name in "Separate (Alice)" comes from the third argument. The current views in these
    // rows have an empty label, so a rule that read the label instead would fail.
    for (const Case& c : cases)
        EXPECT_EQ(describe(conferenceMenu(c.current, c.others, QStringLiteral("Alice"))),
                  c.expected)
            << c.name;
}

TEST(CallWindowClose, EndsTheCurrentCallElseGoesToTheLastCallElseHides) {
    // Makes one tab per id, -1 being a tab without a call, and numbers them "1", "2" and so on to
    // keep them distinct. The tabs are added unselected, and the current one is chosen once they
    // all exist.
    const auto tabsWith = [](std::initializer_list<int> callIds, int current) {
        CallTabs tabs;
        int n = 0;
        for (int callId : callIds) {
            CallTab tab;
            tab.number = QString::number(++n);
            tab.callId = callId;
            tabs.add(std::move(tab), false);
        }
        tabs.select(current);
        return tabs;
    };
    using Kind = WindowClose::Kind;
    // The numbers in the expected action and in lastCall are tab indexes, not call ids. For the
    // ids 3, 5, -1 with tab 2 current, the window goes to tab 1, the last one with a call, not to
    // tab 0. With no call anywhere both are -1.
    const struct Case {
        const char* name;
        CallTabs tabs;
        WindowClose expected;
        int lastCall;
    } cases[] = {
        {"current has a call", tabsWith({-1, 4, 7}, 1), {Kind::EndCall, 1}, 2},
        {"another has", tabsWith({3, 5, -1}, 2), {Kind::SelectTab, 1}, 1},
        {"none has", tabsWith({-1, -1}, 0), {Kind::Hide, -1}, -1},
        {"no tabs", tabsWith({}, -1), {Kind::Hide, -1}, -1},
    };
    for (const Case& c : cases) {
        // The rows are const, so each check works on its own copy of the tabs.
        CallTabs tabs = c.tabs;
        EXPECT_EQ(windowCloseAction(tabs), c.expected) << c.name;
        EXPECT_EQ(lastTabWithCall(tabs), c.lastCall) << c.name;
    }
}
