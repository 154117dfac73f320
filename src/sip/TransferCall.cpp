// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/TransferCall.h"

#include "app/Address.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/CallData.h"
#include "sip/CallQueries.h"
#include "sip/CallTabs.h"
#include "sip/CallUi.h"
#include "sip/Dtmf.h"
#include "sip/Engine.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/HoldCall.h"
#include "sip/MessageData.h"
#include "sip/PlaceCall.h"

namespace tallux {

namespace {

// A URI without a user part stands for its host alone, so no stray "@" gets into the comparison
// that callToHandOn makes.
QString partyAddress(const ParsedUri& uri) {
    return uri.user.isEmpty() ? uri.host : uri.user + u'@' + uri.host;
}

// The current tab's call when it may be handed on to `number`; -1 when there
// is none, or when the number is the tab's own party (the user is told).
int callToHandOn(TransferMode mode, const QString& number) {
    const CallTab* tab = callTabs().current();
    if (number.isEmpty() || !tab || tab->callId < 0)
        return -1;
    // Both numbers take the same way through buildUri and parseUri, so they are compared as user
    // and host and not as they were typed.
    if (partyAddress(parseUri(buildUri(number))) == partyAddress(parseUri(buildUri(tab->number)))) {
        static const char* const titles[] = {"Blind Transfer", "Attended Transfer",
                                             "Invite to Conference"};
        // The title is picked by the mode's value, so only Blind, Attended and InviteToConference
        // (0 to 2) may come here; Forward is 3 and has no entry.
        engineUi().showTrayBalloon(
            translate(QString::fromLatin1(titles[int(mode)])),
            translate(QStringLiteral("You already have an active call with this number.")), false);
        return -1;
    }
    return tab->callId;
}

// Sends the feature code and the number as DTMF when the code is on and set.
bool sendFeatureCode(bool enabled, const QString& code, const QString& number, int callId) {
    // False means nothing was sent and the caller goes on with its own way of transferring. With
    // code "*2" and number "100" the digits sent are "*2100".
    if (!enabled || code.isEmpty())
        return false;
    sendDtmf(code + number, callId, true);
    return true;
}

} // namespace

bool blindTransfer(const QString& number) {
    // Declared first so that its destructor runs last, on each way out of the function.
    const WakeEngineOnReturn wake;
    const int current = engineStarted ? callToHandOn(TransferMode::Blind, number) : -1;
    // A call that is part of a conference is not handed on; -1 also covers an engine that is not
    // started.
    if (current < 0 || isInConference(current))
        return false;
    const SettingsStore& store = settingsStore();
    if (!sendFeatureCode(store.enableFeatureCodeBT, store.featureCodeBT, number, current)) {
        // pj_str only points at the bytes, so this array has to live until pjsua_call_xfer has
        // returned.
        const QByteArray uri = buildUri(number).toUtf8();
        pj_str_t destination = pj_str(const_cast<char*>(uri.constData()));
        pjsua_call_xfer(current, &destination, nullptr);
    }
    return true;
}

bool attendedTransfer(const QString& number) {
    const WakeEngineOnReturn wake;
    const int current = engineStarted ? callToHandOn(TransferMode::Attended, number) : -1;
    if (current < 0 || isInConference(current))
        return false;
    const SettingsStore& store = settingsStore();
    // The feature code comes before the single-call check, so it works in that mode too; only the
    // consultation call needs a second call.
    if (sendFeatureCode(store.enableFeatureCodeAT, store.featureCodeAT, number, current))
        return true;
    if (store.singleMode)
        engineUi().showErrorBox(
            translate(QStringLiteral("Attended transfer is not available in single-call mode. "
                                     "Disable this mode or use PBX feature codes.")));
    else
        placeCall(number);
    return true;
}

bool inviteToConference(const QString& number) {
    const WakeEngineOnReturn wake;
    // Unlike the two transfers, a current call that is already in a conference is accepted here,
    // so further numbers can be invited.
    const int current = engineStarted ? callToHandOn(TransferMode::InviteToConference, number) : -1;
    if (current < 0)
        return false;
    // A new tab calls the number with the conference headers.
    const PreparedCall prepared = prepareCall(number);
    const ParsedUri remote = parseUri(prepared.uri);
    const QString key = tabNumberKey(remote.user, remote.host);
    // A tab that already has a call to this number ends the invitation; a tab whose call is over
    // (callId below 0) is selected and used again below.
    if (CallTab* existing = callTabs().find(key); existing && existing->callId >= 0)
        return false;
    pjsua_call_info info;
    if (stackCallInfo(current, info))
        resumeCall(info);
    CallData* currentData = ensureCallData(current);
    {
        // The lock covers only the flag and is released before callFromTab runs.
        CallDataLock guard(currentData->lock);
        currentData->inConference = true;
    }
    CallTab* newTab = callTabs().find(key);
    if (!newTab)
        newTab = &callTabs().addFor(remote, callUi().contactName(remote.user), true);
    else
        callTabs().select(*newTab);
    newTab->dtmfPart = prepared.dtmfSuffix;
    // After a successful callFromTab the data is no longer this function's to free. After a
    // failure it is read once more and deleted here, unless `rejected` is set, so callFromTab must
    // not free it when it returns false.
    auto* data = new CallData;
    data->inConference = true;
    if (callFromTab(false, data))
        return true;
    if (!data->rejected)
        delete data;
    CallDataLock guard(currentData->lock);
    currentData->inConference = false;
    return false;
}

bool forwardCall(int callId, const QString& numberIn) {
    const WakeEngineOnReturn wake;
    if (!engineStarted)
        return false;
    // An empty number falls back to the stored one; when both are empty the call is left
    // unanswered and keeps ringing.
    const QString number = numberIn.isEmpty() ? settingsStore().forwardingNumber : numberIn;
    if (number.isEmpty())
        return false;
    const QString uri = buildUri(number);
    pjsua_call_info info;
    MessageData data;
    // A 302 answer names the new target in its Contact header, and the caller's side places the
    // new call itself.
    data.addHeader(QStringLiteral("Contact"), uri);
    if (stackCallInfo(callId, info))
        data.addHeader(QStringLiteral("Diversion"), uri);
    return pjsua_call_answer(callId, 302, nullptr, data.get()) == PJ_SUCCESS;
}

bool transferCall(TransferMode mode, const QString& number, int callId) {
    // There is no default case: a value outside the enum, cast from an integer, falls through to
    // the false below.
    switch (mode) {
    case TransferMode::Blind:
        return blindTransfer(number);
    case TransferMode::Attended:
        return attendedTransfer(number);
    case TransferMode::InviteToConference:
        return inviteToConference(number);
    case TransferMode::Forward:
        return forwardCall(callId, number);
    }
    return false;
}

bool transferToCall(int callId, int otherCallId) {
    const WakeEngineOnReturn wake;
    // Only the other call is checked beforehand; a `callId` that cannot be transferred shows in
    // the stack's result.
    if (!engineStarted || !pjsua_call_is_active(otherCallId))
        return false;
    return pjsua_call_xfer_replaces(callId, otherCallId, 0, nullptr) == PJ_SUCCESS;
}

} // namespace tallux
