// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Accounts.h"

#include "app/Address.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/CallOperations.h"
#include "sip/CallUi.h"
#include "sip/Engine.h"
#include "sip/EngineLog.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/Network.h"
#include "sip/PlaceCall.h"
#include "sip/PresenceUi.h"
#include "sip/StackSettings.h"
#include "sip/TlsTrust.h"

#include <QElapsedTimer>
#include <QThread>

// Whether an account's registration and publication are still under way is
// the stack's internal state.
#include <pjsua-lib/pjsua_internal.h>

namespace tallux {

namespace {

// Turns stored account records into pjsua accounts and keeps the status line and the published
// presence in step with them. buildAccountConfig translates a record; registerAccount and
// addLocalAccount add the result to the stack and keep its id in the shared EngineState, where -1
// means no account. Registration events come back through onRegStarted and onRegState into
// setStatus, which asks the stack how the account stands. A change of the active account takes the
// old one out of the stack first, then replaces the active record in the settings store, and adds
// the new one last.
QString anonymousOr(const AccountRecord& record) {
    return record.hideCID.isEmpty() ? record.displayName : QStringLiteral("Anonymous");
}

// Name "Alice" and uri "<sip:alice@host>" give "\"Alice\" <sip:alice@host>"; without a name the
// uri stays bare. A record with hideCID set gets "Anonymous" as the name, even when its display
// name is empty.
QString withDisplayName(const AccountRecord& record, const QString& uri) {
    const QString name = anonymousOr(record);
    return name.isEmpty() ? uri : u'"' + name + QStringLiteral("\" ") + uri;
}

// The message may point into the local buffer, so it is copied into a QString before the function
// returns.
QString stackErrorText(pj_status_t status) {
    char buffer[PJ_ERR_MSG_SIZE];
    const pj_str_t message = pj_strerror(status, buffer, sizeof buffer);
    return QString::fromUtf8(message.ptr, message.slen);
}

// The host of the local account when it has no domain: the address of the
// first transport the stack made.
QString firstTransportHost() {
    pjsua_transport_id ids[8];
    unsigned count = PJ_ARRAY_SIZE(ids);
    if (pjsua_enum_transports(ids, &count) != PJ_SUCCESS || count == 0)
        return {};
    pjsua_transport_info info;
    if (pjsua_transport_get_info(ids[0], &info) != PJ_SUCCESS)
        return {};
    return fromStackString(info.local_name.host.ptr, info.local_name.host.slen) + u':' +
           QString::number(info.local_name.port);
}

bool accountValid(int id) {
    return id >= 0 && pjsua_acc_is_valid(id);
}

// The flag lets this be called on each successful registration, refreshes included, while
// subscribing once per account. removeAccount() clears it, so that the next account subscribes
// again.
void startPresence() {
    EngineState& state = engineState();
    if (state.presenceActive)
        return;
    state.presenceActive = true;
    engineUi().subscribeAllPresence();
}

} // namespace

// A pj_str_t holds just a pointer and a length, so the UTF-8 bytes need an owner. A std::list
// leaves its elements in place as it grows, which keeps the pointers handed out earlier valid. The
// AccountConfig must therefore outlive the use of its config.
pj_str_t AccountConfig::keep(const QString& text) {
    texts.push_back(text.toUtf8());
    return pj_str(const_cast<char*>(texts.back().constData()));
}

// Fills in what both kinds of account share and leaves `id`, and for a SIP account `reg_uri`, to
// the caller, who adds them through the same holder. Starting from the stack's defaults matters:
// fields not set below keep those values.
std::unique_ptr<AccountConfig> buildAccountConfig(const AccountRecord& record, bool local) {
    const SettingsStore& store = settingsStore();
    const EngineState& state = engineState();
    auto holder = std::make_unique<AccountConfig>();
    pjsua_acc_config& cfg = holder->config;
    pjsua_acc_config_default(&cfg);

    cfg.ka_interval = unsigned(record.keepAlive);
    // Ports 4000 to 4100 give port 4000 and range 100. A minimum below 1 leaves the stack's own
    // choice, and a maximum not above the minimum leaves the default range.
    if (store.rtpPortMin >= 1) {
        cfg.rtp_cfg.port = unsigned(store.rtpPortMin);
        if (store.rtpPortMin < store.rtpPortMax)
            cfg.rtp_cfg.port_range = unsigned(store.rtpPortMax - store.rtpPortMin);
    }
    if (record.disableSessionTimer)
        cfg.use_timer = PJSUA_SIP_TIMER_INACTIVE;
    cfg.reg_timeout = unsigned(record.registerRefresh);

    if (record.SRTP == u"optional") {
        cfg.use_srtp = PJMEDIA_SRTP_OPTIONAL;
    } else if (record.SRTP == u"mandatory") {
        cfg.use_srtp = PJMEDIA_SRTP_MANDATORY;
    } else if (record.SRTP == u"dtls-sdes" || record.SRTP == u"dtls") {
        cfg.use_srtp = PJMEDIA_SRTP_MANDATORY;
        // The count restarts at 0 so that the list holds just the methods named here, in order of
        // preference: "dtls" ends with one entry, "dtls-sdes" with two, DTLS first.
        cfg.srtp_opt.keying_count = 0;
        cfg.srtp_opt.keying[cfg.srtp_opt.keying_count++] = PJMEDIA_SRTP_KEYING_DTLS_SRTP;
        if (record.SRTP == u"dtls-sdes")
            cfg.srtp_opt.keying[cfg.srtp_opt.keying_count++] = PJMEDIA_SRTP_KEYING_SDES;
        cfg.enable_rtcp_mux = PJ_TRUE;
    } else {
        cfg.use_srtp = PJMEDIA_SRTP_DISABLED;
    }

    // A fixed public address counts only while STUN is not in use, since STUN finds the address by
    // itself.
    const bool stunInUse = store.enableSTUN && !store.STUN.isEmpty();
    if (!stunInUse && !record.publicAddr.isEmpty())
        cfg.rtp_cfg.public_addr = holder->keep(closestLocalAddress(record.publicAddr));

    cfg.ice_cfg_use = PJSUA_ICE_CONFIG_USE_CUSTOM;
    cfg.ice_cfg.enable_ice = record.ICE ? PJ_TRUE : PJ_FALSE;
    cfg.contact_rewrite_method =
        PJSUA_CONTACT_REWRITE_UNREGISTER | PJSUA_CONTACT_REWRITE_ALWAYS_UPDATE;
    cfg.allow_contact_rewrite = record.allowRewrite ? 2 : 0;
    cfg.allow_via_rewrite = record.allowRewrite;
    cfg.allow_sdp_nat_rewrite = record.allowRewrite;
    cfg.publish_enabled = record.publish;
    // The box's summaries come unasked from some servers and only to
    // subscribers from others; the local account registers nowhere.
    cfg.mwi_enabled = !local && (!record.voicemailNumber.isEmpty() || record.subscribeMWI);

    // The local account is tied to a transport for udp, tcp and tls, a SIP account just for udp.
    // In the remaining cases transport_id keeps its default and the stack picks the transport from
    // the address it sends to.
    if (record.transport == u"udp" && state.udpTransportId >= 0)
        cfg.transport_id = local ? state.localUdpTransportId : state.udpTransportId;
    else if (local && record.transport == u"tcp" && state.tcpTransportId >= 0)
        cfg.transport_id = state.tcpTransportId;
    else if (local && record.transport == u"tls" && state.tlsTransportId >= 0)
        cfg.transport_id = state.tlsTransportId;

    cfg.cred_count = 1;
    pjsip_cred_info& cred = cfg.cred_info[0];
    // The realm "*" makes the credentials answer a challenge from any realm, so the server's realm
    // need not be known beforehand.
    cred.realm = holder->keep(QStringLiteral("*"));
    cred.scheme = holder->keep(QStringLiteral("Digest"));
    cred.username = holder->keep(record.authID.isEmpty() ? record.username : record.authID);
    cred.data_type = PJSIP_CRED_DATA_PLAIN_PASSWD;
    // The override replaces the stored password in the stack's configuration alone; the record is
    // not changed.
    cred.data = holder->keep(!local && !state.passwordOverride.isEmpty() ? state.passwordOverride
                                                                         : record.password);

    // The field may name several proxies separated by spaces: "a.example b.example" fills two
    // entries in that order. Names beyond the size of the stack's array are dropped.
    for (const QString& proxy : record.proxy.split(u' ', Qt::SkipEmptyParts)) {
        if (cfg.proxy_cnt >= PJ_ARRAY_SIZE(cfg.proxy))
            break;
        cfg.proxy[cfg.proxy_cnt++] =
            holder->keep(addTransportParameter(QStringLiteral("sip:") + proxy, record));
    }
    if (local) {
        cfg.sip_stun_use = PJSUA_STUN_USE_DISABLED;
        cfg.media_stun_use = PJSUA_STUN_USE_DISABLED;
    }
    return holder;
}

// Does nothing when no local account is wanted. It needs the transports to exist already, because
// a record without a domain takes its host from the first of them.
void addLocalAccount() {
    const WakeEngineOnReturn wake;
    if (!localAccountWanted())
        return;
    const AccountRecord& record = settingsStore().localAccount;
    auto holder = buildAccountConfig(record, true);
    const QString host = record.domain.isEmpty() ? firstTransportHost() : record.domain;
    // With no user name and no domain the address becomes something like <sip:host:5060>, where
    // host and port are those of the transport.
    const QString uri = record.username.isEmpty()
                            ? QStringLiteral("<sip:%1>").arg(host)
                            : QStringLiteral("<sip:%1@%2>").arg(record.username, host);
    holder->config.id = holder->keep(withDisplayName(record, uri));
    holder->config.priority -= 1; // a SIP account wins when both could take a request
    pjsua_acc_id id = -1;
    if (pjsua_acc_add(&holder->config, PJ_TRUE, &id) == PJ_SUCCESS)
        engineState().localAccountId = id;
    publishStackSettings();
}

// Shows the account's name in the window, adds the account to the stack and publishes presence. It
// does not look for an account already there, so callers remove the old one first or, like
// startAccounts(), check that there is none.
void registerAccount() {
    const WakeEngineOnReturn wake;
    const AccountRecord& record = settingsStore().account;
    QString title = QString::fromLatin1(kBrandName);
    for (const QString& name : {record.label, record.displayName, record.username}) {
        if (!name.isEmpty()) {
            title += QStringLiteral(" - ") + name;
            break;
        }
    }
    engineUi().setTitle(title);
    engineUi().setUserNamePane(record.username);

    auto holder = buildAccountConfig(record, false);
    // Must come before pjsua_acc_add(), which itself sends the first REGISTER when a registrar is
    // set.
    portKnock();
    holder->config.id = holder->keep(withDisplayName(record, buildUri(record.username)));
    const bool registers = !record.server.isEmpty();
    if (registers)
        holder->config.reg_uri =
            holder->keep(addTransportParameter(QStringLiteral("sip:") + record.server, record));
    else
        holder->config.register_on_acc_add = PJ_FALSE;

    pjsua_acc_id id = -1;
    const pj_status_t status = pjsua_acc_add(&holder->config, PJ_TRUE, &id);
    if (status != PJ_SUCCESS) {
        // The user's words first; the stack's own, with its code, for support.
        engineUi().showErrorBox(callErrorText(status),
                                QStringLiteral("%1 (%2)").arg(stackErrorText(status)).arg(status));
        setStatus({}, kIconNeutral, true);
    } else {
        engineState().mainAccountId = id;
        publishStackSettings();
        // Without a registrar no 200 answer will reach onRegState(), so the presence subscriptions
        // start here instead.
        if (!registers)
            startPresence();
    }
    // With a registrar this is quiet, because the registration events update the status line.
    // Without one no such event comes, so setPresence() has to draw it.
    setPresence(true, registers);
}

// Can be called repeatedly: it returns when the engine is off, when the main account is already in
// the stack, or when account number 0 says that no SIP account is active. An active account
// without a user name opens the account dialog instead of registering.
void startAccounts() {
    const EngineState& state = engineState();
    if (engineStarted && !accountConfigured())
        setStatus({}, kIconNeutral, false); // says that no account is configured
    if (!engineStarted || accountValid(state.mainAccountId) || settingsStore().accountId == 0)
        return;
    if (!settingsStore().account.username.isEmpty())
        registerAccount();
    else
        engineUi().openAccountDialog(false);
}

namespace {

// The voicemail box's summary was the old account's: a switch or a save of
// the account forgets it until the new one's box reports.
void forgetMessagesWaiting() {
    callUi().setMessageSummary({});
}

} // namespace

// Ends the presence subscriptions while the account they belong to still exists, and only then
// deletes it. Also works with no account in the stack: the validity check skips the deletion and
// the id is simply set to -1 again.
void removeAccount() {
    const WakeEngineOnReturn wake;
    engineUi().unsubscribeAllPresence();
    EngineState& state = engineState();
    state.presenceActive = false;
    if (accountValid(state.mainAccountId))
        pjsua_acc_del(state.mainAccountId);
    state.mainAccountId = -1;
    publishStackSettings();
}

namespace {

// The account still has a registration or a publication at the server, or
// one being ended.
bool presentAtServer(int id) {
    // The event thread changes these fields too, so they are read under the stack's lock.
    PJSUA_LOCK();
    const bool present = pjsua_var.acc[id].regc != nullptr || pjsua_var.acc[id].publish_sess;
    PJSUA_UNLOCK();
    return present;
}

} // namespace

// Returns at once when there is nothing to end. Otherwise it blocks the calling thread, looking
// every 5 ms, until both the registration and the publication are gone or the budget is used up.
void endRegistrationBeforeStop(int budgetMs) {
    const int id = engineState().mainAccountId;
    if (!accountValid(id) || !presentAtServer(id))
        return;
    PJSUA_LOCK();
    const bool registered = pjsua_var.acc[id].regc != nullptr;
    if (!registered) // the unregistration ends the publication too; without one, it goes alone
        pjsua_pres_unpublish(&pjsua_var.acc[id], 0);
    PJSUA_UNLOCK();
    wakeEngine();
    // The event thread answers a challenge with the account's credentials
    // and sees the final answers; this thread only waits for them. A
    // registration still under way is finished first (the stack is busy
    // with it), then ended.
    bool sent = !registered;
    QElapsedTimer clock;
    clock.start();
    // pjsua_acc_set_registration() fails while another registration request is pending, so it is
    // tried again on each round until accepted. When there was just a publication, `sent` starts
    // as true and the loop merely waits.
    while (clock.elapsed() < budgetMs) {
        if (!sent) {
            sent = pjsua_acc_set_registration(id, PJ_FALSE) == PJ_SUCCESS;
            wakeEngine();
        }
        if (sent && !presentAtServer(id))
            break;
        QThread::msleep(5);
    }
    logInfo(presentAtServer(id)
                ? QStringLiteral("Unregistration not confirmed within %1 ms").arg(budgetMs)
                : QStringLiteral("Unregistered in %1 ms").arg(clock.elapsed()));
}

// A given text is shown as it is; otherwise the line is derived from the engine, the account and
// its last registration answer. The branches run from the strongest condition to the weakest, so
// their order decides which text wins. Dialogs wait until the line has been drawn.
void setStatus(const QString& text, int icon, bool interactive) {
    const SettingsStore& store = settingsStore();
    EngineState& state = engineState();
    EngineUi& ui = engineUi();
    // During a call a derived status would overwrite what the line shows about the call. An
    // explicit text, and "-", still pass.
    if (text.isEmpty() && engineStarted && callWindowHasActiveCall())
        return;

    QString shown;
    int shownIcon = icon;
    bool openDialog = false;
    bool idle = false;
    bool noAccount = false;
    if (!engineStarted) {
        noAccount = true;
    } else if (!text.isEmpty() && text != u"-") {
        shown = text;
    } else if (!accountValid(state.mainAccountId)) {
        noAccount = true;
        openDialog = interactive;
    } else {
        pjsua_acc_info info;
        pjsua_acc_get_info(state.mainAccountId, &info);
        const QString statusText = fromStackString(info.status_text.ptr, info.status_text.slen);
        // This is the stack's placeholder for a status code it has no text for, so the number
        // itself is shown.
        if (statusText == u"Default status message") {
            shown = translate(QStringLiteral("The server returned an error code:")) + u' ' +
                    QString::number(info.status);
        } else if (!info.has_registration) {
            shown = translate(QStringLiteral("Idle"));
            shownIcon = kIconNeutral;
            // Marks the neutral icon as a working state, so that the tray is still updated further
            // down.
            idle = true;
        } else if (refusedServerCertificate() && statusText != u"OK") {
            shown = refusalText(*refusedServerCertificate());
            shownIcon = kIconError;
        } else if (statusText == u"OK") {
            if (state.presenceState == PresenceState::DoNotDisturb) {
                shown = translate(QStringLiteral("Do Not Disturb"));
                shownIcon = kIconDoNotDisturb;
            } else if (state.presenceState == PresenceState::Away) {
                shown = translate(QStringLiteral("Away"));
                shownIcon = kIconAway;
            } else {
                shown = translate(QStringLiteral("Online"));
                shownIcon = store.account.transport == u"tls" && state.tlsTransportId >= 0
                                ? kIconOnlineTls
                                : kIconOnline;
            }
            // Do Not Disturb hides these modes. Of the rest one wins: forwarding replaces text and
            // icon, while the others add to the text, as in "Online (Auto Answer)".
            if (state.presenceState != PresenceState::DoNotDisturb) {
                if (store.forwarding == u"button" && store.FWD) {
                    shown = translate(QStringLiteral("Call Forwarding"));
                    shownIcon = kIconForwarding;
                } else if (!store.singleMode && store.AC) {
                    shown +=
                        QStringLiteral(" (%1)").arg(translate(QStringLiteral("Auto Conference")));
                } else if (store.autoAnswer == u"button" && store.AA) {
                    shown += QStringLiteral(" (%1)").arg(translate(QStringLiteral("Auto Answer")));
                }
            }
            if (!state.pendingDialTarget.isEmpty()) {
                // A number that had to wait for the registration is dialled now. It is taken out
                // of the state before dialling, so a status update caused by the call cannot dial
                // it a second time.
                const QString target = std::exchange(state.pendingDialTarget, QString());
                ui.dialPendingTarget(target);
            }
        } else if (statusText == u"In Progress") {
            shown = translate(QStringLiteral("Connecting")) + QStringLiteral("...");
        } else if (info.status == 401 || info.status == 403) {
            shown = translate(QStringLiteral("Incorrect Password"));
            shownIcon = kIconError;
            // With the window on screen the account dialog opens, otherwise a tray balloon tells
            // the user. Calls that are not interactive change just the line.
            if (interactive) {
                if (ui.mainWindowOnScreen())
                    openDialog = true;
                else
                    ui.showTrayBalloon({}, shown, true);
            }
        } else if (info.status == 502) {
            shown = translate(QStringLiteral("Connection Failed"));
            shownIcon = kIconError;
        } else {
            shown = translate(statusText);
        }
    }
    // Reached with the engine off or no main account in the stack. Nothing configured comes first,
    // then an active SIP account that is not running ("Offline"); with the local account on, or
    // number 0, the program's name stands there.
    if (noAccount) {
        if (!accountConfigured()) {
            shown = translate(QStringLiteral("No account configured"));
            shownIcon = kIconNeutral;
        } else if (!store.enableLocalAccount && store.accountId != 0) {
            shown = translate(QStringLiteral("Offline"));
            shownIcon = kIconError;
        } else {
            shown = QString::fromLatin1(kBrandName);
            shownIcon = kIconNeutral;
        }
    }
    ui.showStatus(shown, shownIcon);
    state.statusIcon = shownIcon;

    const bool onlyLocal =
        engineStarted && !accountValid(state.mainAccountId) && localAccountWanted();
    // "Connecting" has the neutral icon without `idle`, so it does not refresh the tray; "Online"
    // and "Idle" do. With just the local account in use the refresh happens whatever the icon.
    if (onlyLocal || (shownIcon != kIconError && (shownIcon != kIconNeutral || idle)))
        ui.updateTrayAndCallLogTab();
    if (openDialog)
        ui.openAccountDialog(true);
}

// Works out the next state from the current one and the Do Not Disturb button. Turning the button
// on wins over `online`; turning it off leads to Online even when `online` is false. While it
// stays on, nothing is published again.
void setPresence(bool online, bool quiet) {
    const WakeEngineOnReturn wake;
    if (!engineStarted)
        return;
    const SettingsStore& store = settingsStore();
    EngineState& state = engineState();
    const bool doNotDisturb = store.denyIncoming == u"button" && store.DND;
    PresenceState next = state.presenceState;
    QString note;
    if (state.presenceState != PresenceState::DoNotDisturb) {
        if (doNotDisturb) {
            next = PresenceState::DoNotDisturb;
            note = QStringLiteral("Busy");
        } else if (online) {
            next = PresenceState::Online;
            note = QStringLiteral("Idle");
        } else {
            next = PresenceState::Away;
            note = QStringLiteral("Away");
        }
    } else if (!doNotDisturb) {
        next = PresenceState::Online;
        note = QStringLiteral("Idle");
    } else {
        return;
    }
    pjrpid_element element;
    pj_bzero(&element, sizeof element);
    element.type = PJRPID_ELEMENT_TYPE_PERSON;
    // element.note points into this array, so it has to live until the loop below has finished.
    const QByteArray noteText = note.toUtf8();
    element.note = pj_str(const_cast<char*>(noteText.constData()));
    element.activity = next == PresenceState::DoNotDisturb ? PJRPID_ACTIVITY_BUSY
                       : next == PresenceState::Away       ? PJRPID_ACTIVITY_AWAY
                                                           : PJRPID_ACTIVITY_UNKNOWN;
    pjsua_acc_id ids[50];
    unsigned count = PJ_ARRAY_SIZE(ids);
    if (pjsua_enum_accs(ids, &count) == PJ_SUCCESS) {
        // Each account in the stack, the local one included, is published as online even for Away
        // or Do Not Disturb; the activity and the note carry the difference.
        for (unsigned i = 0; i < count; ++i)
            pjsua_acc_set_online_status2(ids[i], PJ_TRUE, &element);
    }
    // Set before setStatus(), which reads it to choose between Online, Away and Do Not Disturb.
    state.presenceState = next;
    if (!quiet)
        setStatus({}, kIconNeutral, false);
}

// setStatus() protects the call's status line just for an empty text. This one is not empty, so
// the check for a call is made here.
void onRegStarted(int) {
    if (!callWindowHasActiveCall())
        setStatus(translate(QStringLiteral("Connecting")) + QStringLiteral("..."), kIconNeutral,
                  false);
}

// A 200 clears the remembered certificate refusal before the status is worked out, or the old
// refusal could still be considered. Without a registrar error the text is empty and setStatus()
// asks the stack.
void onRegState(const RegState& regState) {
    if (regState.code == 200) {
        forgetRefusedServerCertificate();
        startPresence();
        if (directoryWaitsForAccount(settingsStore().usersDirectory))
            presenceUi().requestDirectory();
    }
    setStatus(regState.registrarError.value_or(QString()), kIconNeutral, true);
}

void switchAccount(int number) {
    SettingsStore& store = settingsStore();
    if (engineState().mainAccountId >= 0)
        removeAccount();
    store.accountId = number;
    store.loadAccount(number, store.account);
    store.save();
    forgetMessagesWaiting();
    forgetRefusedServerCertificate();
    engineUi().updateTrayAndCallLogTab();
    registerAccount();
}

// With account 2 active, 2 switches it off and sets the number to 0, so startAccounts() adds
// nothing; 3 makes account 3 active and adds it.
void toggleAccount(int number) {
    SettingsStore& store = settingsStore();
    EngineUi& ui = engineUi();
    if (engineState().mainAccountId >= 0)
        removeAccount();
    if (number == store.accountId) {
        store.accountId = 0;
        ui.setUserNamePane({});
        ui.setTitle(QString::fromLatin1(kBrandName));
        ui.showStatus({}, kIconNeutral);
    } else {
        store.accountId = number;
        store.loadAccount(number, store.account);
    }
    forgetMessagesWaiting();
    forgetRefusedServerCertificate();
    ui.updateTrayAndCallLogTab();
    store.save();
    startAccounts();
}

void reloadActiveAccount() {
    SettingsStore& store = settingsStore();
    if (engineState().mainAccountId >= 0)
        removeAccount();
    store.loadAccount(store.accountId, store.account);
    forgetMessagesWaiting();
    forgetRefusedServerCertificate();
    registerAccount();
    engineUi().updateTrayAndCallLogTab();
}

// Loads the stored record first so that its other fields are written back unchanged; an account
// that does not load is left alone. A registration already in the stack keeps the old password
// until reloadActiveAccount().
void storeAccountPassword(int number, const QString& password) {
    SettingsStore& store = settingsStore();
    AccountRecord record;
    if (!store.loadAccount(number, record))
        return;
    record.password = password;
    store.saveAccount(number, record);
    if (number == store.accountId)
        store.account.password = password;
}

// With no active SIP account the local one decides: Now when it is in the stack, Later when it is
// merely switched on, Never otherwise. A SIP account without a registrar is ready once it is in
// the stack; one with a registrar needs a 200 as its last answer.
DialReadiness dialReadiness() {
    const SettingsStore& store = settingsStore();
    const EngineState& state = engineState();
    if (store.accountId < 1) {
        if (accountValid(state.localAccountId))
            return DialReadiness::Now;
        return store.enableLocalAccount ? DialReadiness::Later : DialReadiness::Never;
    }
    if (accountValid(state.mainAccountId)) {
        if (store.account.server.isEmpty())
            return DialReadiness::Now;
        pjsua_acc_info info;
        if (pjsua_acc_get_info(state.mainAccountId, &info) == PJ_SUCCESS && info.status == 200)
            return DialReadiness::Now;
    }
    return DialReadiness::Later;
}

int firstConfiguredAccount() {
    AccountRecord record;
    return settingsStore().loadAccount(1, record) ? 1 : 0;
}

bool accountConfigured() {
    const SettingsStore& store = settingsStore();
    // The status line asks often: the file is read only without an active account.
    if (store.enableLocalAccount || (store.accountId > 0 && !store.account.username.isEmpty()))
        return true;
    return firstConfiguredAccount() > 0;
}

// The record is written before the old account is removed, then loaded back as the active one. The
// status is worked out between removal and restart, when the stack holds no main account.
void saveSipAccount(int number, const AccountRecord& record) {
    SettingsStore& store = settingsStore();
    if (number <= 0)
        number = store.newAccountNumber();
    store.saveAccount(number, record);
    removeAccount();
    store.accountId = number;
    store.loadAccount(number, store.account);
    engineUi().setTitle(QString::fromLatin1(kBrandName));
    engineUi().setUserNamePane({});
    setStatus({}, kIconNeutral, false);
    forgetMessagesWaiting();
    store.save();
    startAccounts();
}

// Number 0 is the local account's place in the settings. The stack's copy is deleted and added
// anew, since the new record may change its address or transport.
void saveLocalAccount(const AccountRecord& record) {
    SettingsStore& store = settingsStore();
    store.saveAccount(0, record);
    EngineState& state = engineState();
    if (accountValid(state.localAccountId)) {
        pjsua_acc_del(state.localAccountId);
        state.localAccountId = -1;
    }
    store.loadAccount(0, store.localAccount);
    if (engineStarted)
        addLocalAccount();
}

void deleteSipAccount(int number) {
    SettingsStore& store = settingsStore();
    const bool wasActive = store.accountId == number;
    int n = number;
    // Deleting 2 of 4 copies 3 to 2 and 4 to 3; loading 5 fails, n stays at 4 and the now doubled
    // last section is deleted. This relies on numbers without gaps, as the first one that does not
    // load ends the loop.
    for (AccountRecord next; store.loadAccount(n + 1, next); ++n)
        store.saveAccount(n, next);
    store.deleteAccount(n);
    // The active account moved down with the others: if 3 was active and 2 was deleted, it is now
    // 2. Its entry in the stack is not touched.
    if (store.accountId > number)
        --store.accountId;
    if (wasActive) {
        removeAccount();
        // When the active account itself was deleted, account 1 takes over. If none is left, the
        // number becomes 0 and the active record is emptied.
        AccountRecord first;
        if (!store.loadAccount(1, first)) {
            store.accountId = 0;
            store.account = {};
        } else {
            store.accountId = 1;
            store.account = first;
        }
        engineUi().setTitle(QString::fromLatin1(kBrandName));
        engineUi().setUserNamePane({});
        setStatus({}, kIconNeutral, false);
        forgetMessagesWaiting();
        if (store.accountId != 0)
            startAccounts();
    }
    store.save();
}

} // namespace tallux
