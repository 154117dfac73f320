// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Buddies.h"

#include "app/Address.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/Engine.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"

#include <QTimer>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace tallux {

namespace {

// Longer presence addresses are refused before the stack sees them.
constexpr qsizetype kMaxAddressBytes = 900;

// The activity of the last presence document each buddy received, written on
// stack threads and read on the window thread.
std::array<std::atomic<int>, PJSUA_MAX_BUDDIES> g_documentActivity{};

// The dialogs each buddy's dialog-info documents reported, written on stack
// threads and read on the window thread; whether the buddy watches dialogs.
std::mutex g_dialogMutex;
std::array<std::vector<DialogEntry>, PJSUA_MAX_BUDDIES> g_dialogs; // under g_dialogMutex
// Fixed when the buddy is added, so a later change of blfMode does not alter how an existing
// buddy's state is read.
std::array<std::atomic<bool>, PJSUA_MAX_BUDDIES> g_watchesDialogs{};

bool dialogMode() {
    return settingsStore().blfMode == u"dialog";
}

std::vector<pjsua_buddy_id> buddyIds() {
    std::vector<pjsua_buddy_id> ids(PJSUA_MAX_BUDDIES);
    // Goes in as the capacity and comes back as the number of ids filled in; a failure gives an
    // empty list.
    unsigned count = unsigned(ids.size());
    if (pjsua_enum_buddies(ids.data(), &count) != PJ_SUCCESS)
        count = 0;
    ids.resize(count);
    return ids;
}

// The string is allocated by subscribePresence and freed by deleteBuddy. Null means that the buddy
// has no address or is being deleted.
const QString* addressOf(pjsua_buddy_id id) {
    return static_cast<const QString*>(pjsua_buddy_get_user_data(id));
}

// Compares the text exactly, so callers pass what presenceAddress returns, not the number as
// typed.
pjsua_buddy_id findBuddy(const QString& address) {
    for (pjsua_buddy_id id : buddyIds())
        if (const QString* own = addressOf(id); own && *own == address)
            return id;
    return -1;
}

// The order matters: the user data is cleared before the buddy is deleted, and the string is freed
// last. A callback that runs during the deletion then finds null instead of a freed string.
void deleteBuddy(pjsua_buddy_id id) {
    const WakeEngineOnReturn wake;
    const QString* address = addressOf(id);
    pjsua_buddy_set_user_data(id, nullptr);
    pjsua_buddy_del(id);
    delete address;
}

// Subscriptions that failed in the current burst (the contacts subscribed one
// after another): the user is told once, of the first and how many more.
struct FailedSubscriptions {
    QString firstNumber;
    QString firstError;
    int more = 0;
};
// Holds a value from the first failure until the balloon is shown, which also means that the timer
// for it is already set.
std::optional<FailedSubscriptions> g_failed;

void tellFailedSubscriptions() {
    if (!g_failed)
        return;
    // Taken out before it is shown, so a failure that comes later starts a new burst with its own
    // timer.
    const FailedSubscriptions failed = *std::exchange(g_failed, std::nullopt);
    QString title = translate(QStringLiteral("Presence Subscription")) + QStringLiteral("\r\n") +
                    failed.firstNumber;
    // Three failures in one burst leave more at 2, and the title ends in "(+2)".
    if (failed.more > 0)
        title += QStringLiteral(" (+%1)").arg(failed.more);
    engineUi().showTrayBalloon(title, failed.firstError, false);
}

QString stackErrorText(pj_status_t status) {
    char buffer[PJ_ERR_MSG_SIZE];
    const pj_str_t message = pj_strerror(status, buffer, sizeof buffer);
    QString text = QString::fromUtf8(message.ptr, int(message.slen));
    // "URI too long (PJSIP_EURITOOLONG)": the name in brackets is for developers.
    if (const qsizetype bracket = text.lastIndexOf(QStringLiteral(" (")); bracket > 0)
        text.truncate(bracket);
    return text;
}

// The public functions that reach the stack's buddies test this first, except buddyAddresses.
bool presenceRunning() {
    return engineState().presenceActive && engineStarted;
}

// The local name of a tag's element ("rpid:busy" gives "busy").
std::string_view localName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The NOTIFY a subscription's event brought, for a buddy of the table.
const pjsip_msg* receivedNotify(pjsua_buddy_id buddyId, const pjsip_event* event) {
    // The range is checked first because callers use the id as an index into the tables above.
    // Responses, such as the answer to a SUBSCRIBE, give null as well. The message belongs to the
    // received data, so it must not be kept after the callback returns.
    if (buddyId < 0 || buddyId >= PJSUA_MAX_BUDDIES || !event ||
        event->type != PJSIP_EVENT_TSX_STATE || event->body.tsx_state.type != PJSIP_EVENT_RX_MSG)
        return nullptr;
    const pjsip_rx_data* received = event->body.tsx_state.src.rdata;
    const pjsip_msg* message = received ? received->msg_info.msg : nullptr;
    if (!message || message->type != PJSIP_REQUEST_MSG ||
        pjsip_method_cmp(&message->line.req.method, &pjsip_notify_method) != 0)
        return nullptr;
    return message;
}

// The caller must have checked that body and its data are not null. The view does not copy the
// bytes.
QByteArrayView bodyOf(const pjsip_msg& message) {
    return QByteArrayView(static_cast<const char*>(message.body->data), message.body->len);
}

} // namespace

// Looks for tags without parsing the XML fully. In
// "<rpid:activities><rpid:busy/></rpid:activities>" the first tag sets inActivities and the second
// returns Busy. When several known activities are listed, the first in the document wins.
BuddyActivity presenceDocumentActivity(QByteArrayView document) {
    const std::string_view text(document.data(), size_t(document.size()));
    bool inActivities = false;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const bool closing = at + 1 < text.size() && text[at + 1] == '/';
        const size_t start = at + (closing ? 2 : 1);
        // The name ends at white space, a slash or the closing bracket. A document cut off inside
        // a name has no such end, and the scan stops with Other.
        const size_t end = text.find_first_of(" \t\r\n/>", start);
        if (end == std::string_view::npos)
            break;
        const std::string_view name = localName(text.substr(start, end - start));
        if (name == "activities") {
            // "<activities/>" has no closing tag to reset the flag, so it must not set it;
            // otherwise a later element named "busy" elsewhere in the document would count as an
            // activity.
            const size_t close = text.find('>', end);
            const bool empty = close != std::string_view::npos && text[close - 1] == '/';
            inActivities = !closing && !empty;
            continue;
        }
        if (!inActivities || closing)
            continue;
        if (name == "on-the-phone")
            return BuddyActivity::OnThePhone;
        if (name == "away")
            return BuddyActivity::Away;
        if (name == "busy")
            return BuddyActivity::Busy;
    }
    return BuddyActivity::Other;
}

int buddyPresenceImage(pjsua_buddy_status status, BuddyActivity activity, const QString& text,
                       bool* ringing) {
    // Cleared before the first return, so the caller's flag is set on every path.
    if (ringing)
        *ringing = false;
    if (status == PJSUA_BUDDY_STATUS_OFFLINE)
        return 2;
    if (status != PJSUA_BUDDY_STATUS_ONLINE)
        return 1;
    // The text is tested before the activity: an online buddy with the text "Ringing" and the
    // activity Away gives 5 and ringing, not 3.
    if (text == u"On the phone")
        return 5;
    if (text.startsWith(QStringLiteral("Ring"))) {
        if (ringing)
            *ringing = true;
        return 5;
    }
    switch (activity) {
    case BuddyActivity::OnThePhone:
        return 5;
    case BuddyActivity::Away:
        return 3;
    case BuddyActivity::Busy:
        return 6;
    case BuddyActivity::Other:
        break;
    }
    return 4;
}

QString presenceAddress(const QString& number) {
    return prepareCall(number, true).uri;
}

void subscribePresence(const QString& number) {
    if (!presenceRunning())
        return;
    const QString address = presenceAddress(number);
    // A second contact with the same address shares the buddy. Its state is shown again because no
    // new notification need arrive for the newcomer.
    if (const pjsua_buddy_id existing = findBuddy(address); existing >= 0) {
        showBuddyState(existing);
        return;
    }
    const QByteArray utf8 = address.toUtf8();
    // The starting value is the error for an address that is too long: 901 bytes skip the check by
    // the stack and are reported with this status.
    pj_status_t status = PJSIP_EURITOOLONG;
    if (utf8.size() <= kMaxAddressBytes)
        status = pjsua_verify_sip_url(utf8.constData());
    if (status == PJ_SUCCESS) {
        const std::optional<ChosenAccount> chosen = chooseAccount(address);
        if (!chosen)
            return;
        const WakeEngineOnReturn wake;
        pjsua_buddy_config config;
        pjsua_buddy_config_default(&config);
        // Points into chosen, without a copy, so chosen must live until pjsua_buddy_add has
        // returned.
        config.uri = pj_str(const_cast<char*>(chosen->uri.constData()));
        // One of the two subscriptions is turned on, never both.
        const bool dialogs = dialogMode();
        config.subscribe = dialogs ? PJ_FALSE : PJ_TRUE;
        config.subscribe_dlg_event = dialogs ? PJ_TRUE : PJ_FALSE;
        // From a successful add on, the buddy owns this string; when the add fails it is deleted
        // below.
        auto* own = new QString(address);
        config.user_data = own;
        pjsua_buddy_id id = PJSUA_INVALID_ID;
        status = pjsua_buddy_add(&config, &id);
        if (status == PJ_SUCCESS) {
            // The stack gives the ids of deleted buddies out again, so whatever the slot's former
            // buddy left must go, or the new one would show its state.
            g_documentActivity[size_t(id)] = int(BuddyActivity::Other);
            {
                const std::lock_guard<std::mutex> guard(g_dialogMutex);
                g_dialogs[size_t(id)].clear();
            }
            g_watchesDialogs[size_t(id)] = dialogs;
            return;
        }
        delete own;
    }
    if (g_failed) {
        ++g_failed->more;
        return;
    }
    g_failed = FailedSubscriptions{number, translate(stackErrorText(status)), 0};
    // Told once the burst of subscriptions this one belongs to is done.
    QTimer::singleShot(0, tellFailedSubscriptions);
}

void unsubscribePresence(const QString& number,
                         const std::function<bool(const QString& address)>& stillWatched) {
    if (!presenceRunning())
        return;
    const QString address = presenceAddress(number);
    const pjsua_buddy_id id = findBuddy(address);
    // The callback gets the address rather than the number, since different numbers can lead to
    // the same address. An empty callback means that nothing else watches it.
    if (id < 0 || (stillWatched && stillWatched(address)))
        return;
    deleteBuddy(id);
}

void deleteAllBuddies() {
    if (!presenceRunning())
        return;
    // buddyIds returns a copy of the ids, so deleting buddies does not disturb the loop.
    for (pjsua_buddy_id id : buddyIds())
        deleteBuddy(id);
}

void showBuddyState(int buddyId) {
    // The range is tested before the stack is asked, and an id whose buddy has been deleted in the
    // meantime is ignored.
    if (!presenceRunning() || buddyId < 0 || buddyId >= PJSUA_MAX_BUDDIES ||
        !pjsua_buddy_is_valid(buddyId))
        return;
    const QString* address = addressOf(buddyId);
    if (!address)
        return;
    if (g_watchesDialogs[size_t(buddyId)]) {
        pjsua_buddy_dlg_event_info dialogInfo;
        if (pjsua_buddy_get_dlg_event_info(buddyId, &dialogInfo) != PJ_SUCCESS)
            return;
        std::vector<DialogEntry> dialogs;
        {
            const std::lock_guard<std::mutex> guard(g_dialogMutex);
            // Copied, so that stack threads do not wait on the lock while the presence is worked
            // out and shown.
            dialogs = g_dialogs[size_t(buddyId)];
        }
        // Refused, unanswered or ended by the server: the state is unknown.
        const bool ended =
            dialogInfo.sub_state == PJSIP_EVSUB_STATE_TERMINATED ||
            (dialogInfo.sub_state == PJSIP_EVSUB_STATE_NULL && dialogInfo.sub_term_code >= 300);
        // A subscription that has had no answer yet can also be in the NULL state, but its code is
        // below 300, so it does not count as ended; NULL with 404 does.
        BuddyPresence presence = dialogPresence(dialogs, ended);
        presence.address = *address;
        presenceUi().showBuddyPresence(presence);
        return;
    }
    pjsua_buddy_info info;
    if (pjsua_buddy_get_info(buddyId, &info) != PJ_SUCCESS)
        return;
    BuddyActivity activity = BuddyActivity(g_documentActivity[size_t(buddyId)].load());
    // Away and busy as read by the stack override the noted activity. OnThePhone comes from the
    // noted document alone and stands when the stack reports neither.
    if (info.rpid.activity == PJRPID_ACTIVITY_AWAY)
        activity = BuddyActivity::Away;
    else if (info.rpid.activity == PJRPID_ACTIVITY_BUSY)
        activity = BuddyActivity::Busy;
    BuddyPresence presence;
    presence.address = *address;
    presence.text = fromStackString(info.status_text.ptr, info.status_text.slen);
    presence.image = buddyPresenceImage(info.status, activity, presence.text, &presence.ringing);
    presenceUi().showBuddyPresence(presence);
}

QStringList buddyAddresses() {
    QStringList addresses;
    for (pjsua_buddy_id id : buddyIds())
        if (const QString* address = addressOf(id))
            addresses << *address;
    return addresses;
}

void noteBuddyDocument(pjsua_buddy_id buddyId, pjsip_evsub*, pjsip_event* event) {
    const pjsip_msg* message = receivedNotify(buddyId, event);
    if (!message)
        return;
    // A NOTIFY without a body resets the activity to Other, so an old "busy" does not outlive it.
    BuddyActivity activity = BuddyActivity::Other;
    if (message->body && message->body->data)
        activity = presenceDocumentActivity(bodyOf(*message));
    g_documentActivity[size_t(buddyId)] = int(activity);
}

void noteBuddyDialogs(pjsua_buddy_id buddyId, pjsip_evsub*, pjsip_event* event) {
    const pjsip_msg* message = receivedNotify(buddyId, event);
    // Unlike in noteBuddyDocument, a NOTIFY without a body or with one that cannot be parsed
    // leaves the known dialogs as they are.
    if (!message || !message->body || !message->body->data)
        return;
    const std::optional<DialogDocument> document = parseDialogInfo(bodyOf(*message));
    if (!document)
        return;
    // Taken after parsing, so the lock covers just the update of the list.
    const std::lock_guard<std::mutex> guard(g_dialogMutex);
    applyDialogDocument(g_dialogs[size_t(buddyId)], *document);
}

std::optional<DialogEntry> ringingDialogOf(const QString& address) {
    if (!presenceRunning())
        return std::nullopt;
    const pjsua_buddy_id id = findBuddy(address);
    // A buddy that watches presence has no dialogs to pick up.
    if (id < 0 || !g_watchesDialogs[size_t(id)])
        return std::nullopt;
    const std::lock_guard<std::mutex> guard(g_dialogMutex);
    const LineSummary summary = summarizeDialogs(g_dialogs[size_t(id)]);
    // Ringing is not enough: without the identifiers for a Replaces header the pickup could not
    // name the call. The lock is held until the entry has been copied into the result.
    if (summary.state != LineState::Ringing || !summary.shown ||
        replacesForPickup(*summary.shown).isEmpty())
        return std::nullopt;
    return *summary.shown;
}

BuddyPresence dialogPresence(const std::vector<DialogEntry>& dialogs, bool subscriptionEnded) {
    BuddyPresence presence;
    // Tested before the dialogs, so entries left from before the end do not light the lamp; the
    // text is not filled in either.
    if (subscriptionEnded) {
        presence.image = 1;
        return presence;
    }
    const LineSummary summary = summarizeDialogs(dialogs);
    switch (summary.state) {
    case LineState::Idle:
        presence.image = 4;
        break;
    case LineState::Ringing:
        presence.image = 5;
        presence.ringing = true;
        break;
    case LineState::Busy:
        presence.image = 5;
        break;
    }
    // Runs for every state, so a busy line names its party too, if the summary has a dialog to
    // show.
    if (summary.shown)
        presence.text = dialogParty(*summary.shown);
    return presence;
}

} // namespace tallux
