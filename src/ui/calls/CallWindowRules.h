// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the call window shows for its calls, as plain rules: the buttons of
// the current tab, the tabs' icons, the transfer and conference menus, and
// which tab "Last Call" and closing the window go to. The window reads the
// calls (callView) and turns the results into widgets. Window thread only.
#include <QString>

#include <optional>
#include <vector>

namespace tallux {

class CallTabs;
struct CallTab;

// A call as the call window sees it.
struct CallView {
    int callId = -1;
    int state = 0;       // pjsip_inv_state
    int mediaStatus = 0; // pjsua_call_media_status
    bool incoming = false;
    bool hasMedia = false;
    bool inConference = false;
    bool encrypted = false;
    QString label; // the tab's name, else the call's name, user part or domain
};

// The stack's call with this id, nullopt when there is none (any more).
std::optional<CallView> callView(int callId);
// Every other call of the stack, in the stack's order.
std::vector<CallView> otherCallViews(int callId);

struct CallButtons {
    bool call = false;   // "Call", or "Answer" below
    bool answer = false; // the call button answers a ringing incoming call
    bool end = false;
    bool hold = false;
    bool holdChecked = false;
    bool transfer = false;
    bool conference = false;
};
// The buttons for the current tab: `hasTab` false when there is none,
// `call` nullopt when the tab holds no call.
CallButtons callButtons(bool hasTab, const std::optional<CallView>& call);

// In single-call mode the dial pad shows whom the current call is with: the
// party (the tab's name, else its number) during an outgoing call or an
// answered incoming one; empty when the current tab holds no call; nullopt
// while an incoming call only rings (the pad is left as it is).
std::optional<QString> singleModePadText(const QString& name, const QString& number,
                                         const std::optional<CallView>& call);

enum class TabIcon {
    None,
    Unread,
    Missed,
    Incoming,
    Outgoing,
    Held,
    RemoteHeld,
    RemoteHeldConference,
    Connected,
    ConnectedEncrypted,
    Conference,
    ConferenceEncrypted,
};
// A tab's icon: its live call's state; without one, a missed incoming call,
// else the unread mark when lines came while it was not shown.
TabIcon tabIcon(const CallTab& tab, const std::optional<CallView>& call, bool unread);

// What a call window menu item does.
enum class CallCommand {
    None,
    BlindTransfer,
    AttendedTransfer,
    TransferToCall,
    Add,
    MergeCall,
    MergeAll,
    Separate,
    SeparateAll,
    Disconnect,
};

struct CallMenuItem {
    QString text; // translated
    CallCommand command = CallCommand::None;
    int callId = -1; // the other call of TransferToCall and MergeCall
    bool enabled = true;
    std::vector<CallMenuItem> children; // a submenu
};

// The Transfer button's menu for the current call.
std::vector<CallMenuItem> transferMenu(const CallView& current,
                                       const std::vector<CallView>& others);
// The Conference button's menu; `tabName` names the current tab.
std::vector<CallMenuItem> conferenceMenu(const CallView& current,
                                         const std::vector<CallView>& others,
                                         const QString& tabName);

// The index of the last tab that holds a call, -1 when none.
int lastTabWithCall(CallTabs& tabs);

// Closing the window: end the current tab's call, go to another tab with a
// call (the window stays), or hide.
struct WindowClose {
    enum class Kind { EndCall, SelectTab, Hide };
    Kind kind = Kind::Hide;
    int index = -1; // the tab whose call ends, or the tab to select

    bool operator==(const WindowClose&) const = default;
};
WindowClose windowCloseAction(CallTabs& tabs);

} // namespace tallux
