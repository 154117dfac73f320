// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/PlaceCall.h"

#include "app/Address.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "devices/SoundDevice.h"
#include "sip/Accounts.h"
#include "sip/Buddies.h"
#include "sip/CallData.h"
#include "sip/CallQueries.h"
#include "sip/CallSetting.h"
#include "sip/CallTabs.h"
#include "sip/CallUi.h"
#include "sip/EndCall.h"
#include "sip/Engine.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/MessageData.h"

#include <QRegularExpression>

#include <utility>

namespace tallux {

namespace {

// The stack's status for an unreachable network (the system's error 10051),
// and for a microphone the system did not allow (its error 87).
constexpr int kStatusNetworkUnreachable = 130051;
constexpr int kStatusMicrophoneRefused = 120087;

// The stack's text ends in the code's name in parentheses. Only the last " (" is cut, so "Failed
// (busy) (PJ_X)" becomes "Failed (busy)".
QString stackErrorText(int status) {
    char buffer[81];
    const pj_str_t text = pj_strerror(status, buffer, sizeof(buffer));
    QString message = QString::fromUtf8(text.ptr, int(text.slen));
    const qsizetype paren = message.lastIndexOf(QStringLiteral(" ("));
    if (paren >= 0)
        message.truncate(paren);
    return message;
}

// A usable SIP account: one with a user name.
bool sipAccountConfigured() {
    return settingsStore().accountId > 0 && !settingsStore().account.username.isEmpty();
}

// A user on the account's own domain is stored bare, as "201", unless the tab's number contains
// "@"; then the host is kept. The tab's `dtmfPart` follows, so a redial sends the digits again.
QString lastCallNumberFor(const CallTab& tab) {
    const ParsedUri uri = parseUri(tab.number);
    QString number = uri.user.isEmpty() ? uri.host : uri.user;
    if (!uri.user.isEmpty() && !uri.host.isEmpty() &&
        (uri.host != settingsStore().account.domain || tab.number.contains(u'@')))
        number += u'@' + uri.host;
    return number + tab.dtmfPart;
}

} // namespace

QString callErrorText(int status) {
    if (!engineStarted)
        return translate(QStringLiteral("Softphone is not initialized. Check your settings."));
    switch (status) {
    case kStatusNetworkUnreachable:
        return translate(QStringLiteral("Unable to connect to remote server."));
    case PJSIP_EINVALIDURI:
    case PJSIP_EINVALIDREQURI:
        return translate(QStringLiteral("Invalid Number"));
    case kStatusNoAccount:
    case kStatusNoCredentials:
        return translate(QStringLiteral("Account or credentials not found."));
    default:
        return stackErrorText(status);
    }
}

void showCallError(int status) {
    engineUi().showErrorBox(callErrorText(status));
}

int makeCall(const QString& number, bool withVideo, int* statusOut, CallData* data) {
    const WakeEngineOnReturn wake;
    const std::optional<ChosenAccount> chosen = chooseAccount(number);
    if (!chosen) {
        if (statusOut)
            *statusOut = sipAccountConfigured() ? kStatusNoCredentials : kStatusNoAccount;
        return -1;
    }
    int status = PJ_SUCCESS;
    if (!engineStarted)
        status = kStatusNotRunning;
    else if (chosen->uri.size() >= 901)
        status = kStatusAddressTooLong;
    else
        status = pjsua_verify_url(chosen->uri.constData());
    if (status != PJ_SUCCESS) {
        if (statusOut)
            *statusOut = status;
        return -1;
    }
    const bool inviteToConference = data && [&] {
        CallDataLock guard(data->lock);
        return data->inConference;
    }();
    if (settingsStore().singleMode && !inviteToConference)
        hangupAll(false);
    openSoundDevice(soundDeviceNumbers().playback);

    pjsua_call_setting setting = voiceCallSetting(withVideo);
    setting.flag = 0;

    MessageData message;
    prepareMessageData(chosen->accountId, message);
    if (data) {
        CallDataLock guard(data->lock);
        if (!data->replaces.isEmpty())
            message.addHeader(QStringLiteral("Replaces"), data->replaces);
    }
    if (inviteToConference) {
        forEachCall([&](const pjsua_call_info& info) {
            if (isInConference(info.id))
                message.addHeader(QStringLiteral("X-Conf-Call-ID"),
                                  QString::fromUtf8(info.call_id.ptr, int(info.call_id.slen)));
        });
    }

    pj_str_t uri = pj_str(const_cast<char*>(chosen->uri.constData()));
    pjsua_call_id callId = PJSUA_INVALID_ID;
    status = pjsua_call_make_call(chosen->accountId, &uri, &setting, data, message.get(), &callId);
    if (statusOut)
        *statusOut = status;
    if (data) {
        CallDataLock guard(data->lock);
        if (data->rejected)
            return -1;
    }
    if (status != PJ_SUCCESS)
        return -1;

    pjsua_call_info info;
    if (stackCallInfo(callId, info)) {
        const ParsedUri remote =
            parseUri(fromStackString(info.remote_info.ptr, info.remote_info.slen));
        CallTab* tab = callTabs().find(tabNumberKey(remote.user, remote.host));
        if (tab) {
            tab->callId = callId;
            tab->sipCallId = QString::fromUtf8(info.call_id.ptr, int(info.call_id.slen));
            tab->state = 0;
            tab->incoming = false;
            tab->connected = false;
            callUi().recordCall(formatUri(remote), tab->name, CallType::Outgoing, tab->sipCallId);
        }
    }
    return callId;
}

bool callFromTab(bool withVideo, CallData* data) {
    CallTab* tab = callTabs().current();
    if (!tab || !engineStarted)
        return false;
    const bool ownData = !data;
    if (ownData)
        data = new CallData;
    {
        CallDataLock guard(data->lock);
        data->displayName = tab->name;
        data->dtmfQueue = tab->dtmfPart.mid(1);
        data->replaces = std::exchange(tab->replaces, QString());
    }
    int status = 0;
    const QString number = tab->number;
    const int callId = makeCall(number, withVideo, &status, data);
    tab = callTabs().find(number); // hanging up others may have changed the tabs
    SettingsStore& store = settingsStore();
    if (tab) {
        store.lastCallNumber = lastCallNumberFor(*tab);
        store.lastCallHasVideo = withVideo;
    }
    if (callId >= 0) {
        {
            CallDataLock guard(data->lock);
            data->callId = callId;
            if (tab)
                tab->callId = callId;
        }
        // Not under the record's lock: the windows ask the stack about the call.
        callUi().callTabsChanged();
        return true;
    }
    bool rejected = false;
    {
        CallDataLock guard(data->lock);
        rejected = data->rejected;
    }
    // A call that failed while it was being placed took the record with it; the
    // call state reports that failure. Otherwise the record was never attached.
    if (rejected)
        return false;
    if (ownData)
        delete data;
    if (status == kStatusNameNotResolved)
        return false;
    QString text = callErrorText(status);
    if (engineStarted) {
        if (text.isEmpty() || status == kStatusMicrophoneRefused)
            text = translate(QStringLiteral("Allow access to the microphone in your antivirus "
                                            "settings."));
        else if (text == QLatin1String("Undefined external error."))
            text = translate(QStringLiteral("Fix microphone permission in the Windows settings "
                                            "(Windows Settings => Privacy => Microphone)."));
        else if (status == PJMEDIA_EAUD_NODEFDEV)
            text = translate(QStringLiteral("Speakers and microphone both are required. To make "
                                            "calls you must have input and output sound device "
                                            "in your system."));
    }
    if (tab)
        CallTabs::addStatusLine(*tab, text);
    callUi().callTabsChanged();
    engineUi().showErrorBox(text);
    return false;
}

bool placeCall(const QString& number, bool withVideo, const QString& name,
               const QString& replaces) {
    if (!engineStarted) {
        showCallError(kStatusNotRunning);
        return false;
    }
    const SettingsStore& store = settingsStore();
    if (store.singleMode && callWindowHasActiveCall()) {
        callUi().switchToDialPad();
        return false;
    }
    const EngineState& state = engineState();
    static const QRegularExpression dialling(QStringLiteral("^[0-9*#.\\-()/ ]+$"));
    if (!pjsua_acc_is_valid(state.mainAccountId) && !store.enableLocalAccount &&
        dialling.match(number).hasMatch() && !isIpv4Address(number)) {
        // Accounts exist but none is active: the first one takes the call.
        const int account = store.accountId >= 1 ? store.accountId : firstConfiguredAccount();
        if (account < 1 || (account == store.accountId && !sipAccountConfigured())) {
            engineUi().showErrorBox(callErrorText(kStatusNoAccount));
            callUi().openAccountDialog();
            return false;
        }
        if (account != store.accountId)
            switchAccount(account);
    }
    const PreparedCall prepared = prepareCall(number);
    const QByteArray check = prepared.uri.toUtf8();
    if (const pj_status_t status = pjsua_verify_url(check.constData()); status != PJ_SUCCESS) {
        showCallError(status);
        return false;
    }
    const ParsedUri remote = parseUri(prepared.uri);
    const QString key = tabNumberKey(remote.user, remote.host);
    CallTab* tab = callTabs().find(key);
    if (!tab) {
        tab = &callTabs().addFor(remote, !name.isEmpty() ? name : callUi().contactName(remote.user),
                                 true);
    } else {
        callTabs().select(*tab);
        if (!name.isEmpty())
            tab->name = name;
    }
    tab->dtmfPart = prepared.dtmfSuffix;
    tab->replaces = replaces;
    return callFromTab(withVideo);
}

bool redialLastCall() {
    const SettingsStore& store = settingsStore();
    if (store.lastCallNumber.isEmpty())
        return false;
    // The number is passed as a reference to the setting that callFromTab overwrites, so placeCall
    // must not read it after that call.
    return placeCall(store.lastCallNumber, store.lastCallHasVideo);
}

namespace {

QString hostOf(const QString& host) {
    return host.section(u':', 0, 0).toLower();
}

} // namespace

QString pickupTarget(const DialogEntry& ringing) {
    // A caller of the account's own domain is reached as a number through
    // the account's server, as any call; another one by its address.
    if (!ringing.remoteIdentity.isEmpty()) {
        const ParsedUri caller = parseUri(ringing.remoteIdentity);
        const QString domain = settingsStore().account.domain;
        if (!caller.user.isEmpty() && !domain.isEmpty() && hostOf(caller.host) == hostOf(domain))
            return caller.user;
        return ringing.remoteIdentity;
    }
    return ringing.remoteTarget;
}

bool pickupCall(const QString& number) {
    // Where the server's call states name the ringing call, the caller's
    // phone hands it over (Replaces); otherwise the pickup feature code.
    if (const std::optional<DialogEntry> ringing = ringingDialogOf(presenceAddress(number))) {
        if (const QString caller = pickupTarget(*ringing); !caller.isEmpty())
            return placeCall(caller, false, dialogParty(*ringing), replacesForPickup(*ringing));
    }
    const SettingsStore& store = settingsStore();
    if (!store.enableFeatureCodeCP || store.featureCodeCP.isEmpty())
        return false;
    // The code goes in front of the user part of the number's address (a
    // plain "201" has its user part only once it is an address).
    ParsedUri uri = parseUri(prepareCall(number, true).uri);
    uri.user.prepend(store.featureCodeCP);
    const QString target = uri.host.isEmpty() ? uri.user : uri.user + u'@' + uri.host;
    return placeCall(target);
}

} // namespace tallux
