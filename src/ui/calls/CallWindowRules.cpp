// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/calls/CallWindowRules.h"

#include "app/Translate.h"
#include "sip/CallTabs.h"

#include <pjsua-lib/pjsua.h>

namespace tallux {

namespace {

// An incoming call moves from INCOMING to EARLY once a provisional answer such as 180 goes out, so
// both states count as ringing. The incoming test is what keeps out an outgoing call, which passes
// through EARLY too.
bool ringingIncoming(const CallView& call) {
    return call.incoming &&
           (call.state == PJSIP_INV_STATE_INCOMING || call.state == PJSIP_INV_STATE_EARLY);
}

bool confirmed(const CallView& call) {
    return call.state == PJSIP_INV_STATE_CONFIRMED;
}

// NONE counts as held here as well, so a caller that must tell a hold from a call without media
// has to check hasMedia itself, as callButtons does.
bool heldHere(int mediaStatus) {
    return mediaStatus == PJSUA_CALL_MEDIA_LOCAL_HOLD || mediaStatus == PJSUA_CALL_MEDIA_NONE;
}

CallMenuItem item(const QString& text, CallCommand command, int callId = -1, bool enabled = true) {
    CallMenuItem entry;
    entry.text = text;
    entry.command = command;
    entry.callId = callId;
    entry.enabled = enabled;
    return entry;
}

CallMenuItem submenu(const QString& text) {
    return item(text, CallCommand::None);
}

// The two-argument arg() fills both places in one pass, so a tab name that itself contains "%1"
// comes out unchanged.
QString withName(const QString& item, const QString& name) {
    return QStringLiteral("%1 (%2)").arg(item, name);
}

} // namespace

std::optional<QString> singleModePadText(const QString& name, const QString& number,
                                         const std::optional<CallView>& call) {
    // A disconnected call counts as no call. The result here is an empty string, which differs
    // from nullopt: it blanks the pad, while nullopt leaves it alone.
    if (!call || call->state == PJSIP_INV_STATE_DISCONNECTED)
        return QString();
    // Matters for incoming calls only; an outgoing call gives its party in every state but
    // DISCONNECTED.
    const bool answered =
        call->state == PJSIP_INV_STATE_CONNECTING || call->state == PJSIP_INV_STATE_CONFIRMED;
    if (call->incoming && !answered)
        return std::nullopt;
    return name.isEmpty() ? number : name;
}

CallButtons callButtons(bool hasTab, const std::optional<CallView>& call) {
    CallButtons buttons;
    if (!hasTab)
        return buttons;
    if (!call) {
        buttons.call = true;
        return buttons;
    }
    // A live call that is not ringing in turns the call button off. An outgoing call in EARLY, for
    // example, gets call and answer false, with end, transfer and conference true.
    buttons.call = buttons.answer = ringingIncoming(*call);
    buttons.end = true;
    switch (call->state) {
    case PJSIP_INV_STATE_CONFIRMED:
        buttons.hold = true;
        buttons.holdChecked = call->hasMedia && heldHere(call->mediaStatus);
        // A confirmed call has hold on top of what the two states below offer.
        [[fallthrough]];
    case PJSIP_INV_STATE_EARLY:
    case PJSIP_INV_STATE_CONNECTING:
        buttons.transfer = buttons.conference = true;
        break;
    default:
        break;
    }
    return buttons;
}

TabIcon tabIcon(const CallTab& tab, const std::optional<CallView>& call, bool unread) {
    if (call && call->state != PJSIP_INV_STATE_DISCONNECTED) {
        if (!confirmed(*call))
            return call->incoming ? TabIcon::Incoming : TabIcon::Outgoing;
        // Tested before encryption, which the remote hold icons do not show.
        if (call->mediaStatus == PJSUA_CALL_MEDIA_REMOTE_HOLD)
            return call->inConference ? TabIcon::RemoteHeldConference : TabIcon::RemoteHeld;
        if (call->mediaStatus == PJSUA_CALL_MEDIA_ACTIVE) {
            if (call->inConference)
                return call->encrypted ? TabIcon::ConferenceEncrypted : TabIcon::Conference;
            return call->encrypted ? TabIcon::ConnectedEncrypted : TabIcon::Connected;
        }
        // Whatever media status is left ends here: a local hold, no media or a media error.
        return TabIcon::Held;
    }
    // A missed call wins over the unread mark; a call that was connected before it ended is not
    // missed.
    if (tab.incoming && tab.state == kTabEnded && !tab.connected)
        return TabIcon::Missed;
    return unread ? TabIcon::Unread : TabIcon::None;
}

std::vector<CallMenuItem> transferMenu(const CallView& current,
                                       const std::vector<CallView>& others) {
    std::vector<CallMenuItem> menu;
    menu.push_back(item(translate(QStringLiteral("Blind Transfer")), CallCommand::BlindTransfer, -1,
                        !current.inConference));
    menu.push_back(item(translate(QStringLiteral("Attended Transfer")),
                        CallCommand::AttendedTransfer, -1, !current.inConference));
    CallMenuItem to = submenu(translate(QStringLiteral("Transfer Call to")));
    if (!current.inConference) {
        for (const CallView& other : others) {
            if (other.callId == current.callId || other.inConference ||
                other.state == PJSIP_INV_STATE_DISCONNECTED)
                continue;
            // An incoming call qualifies even while it rings, an outgoing one only once confirmed.
            // With call 2 ringing in, 3 outgoing in EARLY and 4 confirmed, the submenu lists 2 and
            // 4.
            if (other.incoming || confirmed(other))
                to.children.push_back(item(other.label, CallCommand::TransferToCall, other.callId));
        }
    }
    if (!to.children.empty())
        menu.push_back(std::move(to));
    return menu;
}

std::vector<CallMenuItem> conferenceMenu(const CallView& current,
                                         const std::vector<CallView>& others,
                                         const QString& tabName) {
    CallMenuItem merge = submenu(translate(QStringLiteral("Merge")));
    if (confirmed(current)) {
        bool conferenceListed = false;
        for (const CallView& other : others) {
            if (other.callId == current.callId || !confirmed(other))
                continue;
            // One member stands for its whole conference. If the current call is outside it, 2 and
            // 3 are members and 4 is on its own, the submenu holds "Conference" with id 2, then 4.
            if (other.inConference) {
                // Its conference is already ours, or it is listed once for all.
                if (current.inConference || conferenceListed)
                    continue;
                conferenceListed = true;
                merge.children.push_back(item(translate(QStringLiteral("Conference")),
                                              CallCommand::MergeCall, other.callId));
            } else {
                merge.children.push_back(item(other.label, CallCommand::MergeCall, other.callId));
            }
        }
    }
    // Taken before merge is moved into the menu, because Merge All needs it afterwards.
    const bool canMerge = !merge.children.empty();
    merge.enabled = canMerge;
    const bool member = current.inConference;
    std::vector<CallMenuItem> menu;
    menu.push_back(item(translate(QStringLiteral("Add")), CallCommand::Add, -1,
                        !(confirmed(current) && member)));
    menu.push_back(std::move(merge));
    menu.push_back(
        item(translate(QStringLiteral("Merge All")), CallCommand::MergeAll, -1, canMerge));
    menu.push_back(item(withName(translate(QStringLiteral("Separate")), tabName),
                        CallCommand::Separate, -1, member));
    menu.push_back(
        item(translate(QStringLiteral("Separate All")), CallCommand::SeparateAll, -1, member));
    menu.push_back(item(withName(translate(QStringLiteral("Disconnect")), tabName),
                        CallCommand::Disconnect, -1, member));
    return menu;
}

int lastTabWithCall(CallTabs& tabs) {
    // Counting down finds the highest index first; with no tabs the loop does not run.
    for (int i = tabs.count() - 1; i >= 0; --i)
        if (tabs.at(i).callId >= 0)
            return i;
    return -1;
}

WindowClose windowCloseAction(CallTabs& tabs) {
    // The current tab comes first, so a call is ended only while its tab is selected. With call
    // ids 3, -1, 5 and tab 1 current, closing selects tab 2, and closing again ends call 5.
    if (const CallTab* tab = tabs.current(); tab && tab->callId >= 0)
        return {WindowClose::Kind::EndCall, tabs.currentIndex()};
    if (const int last = lastTabWithCall(tabs); last >= 0)
        return {WindowClose::Kind::SelectTab, last};
    // The defaults of WindowClose mean Hide with index -1.
    return {};
}

} // namespace tallux
