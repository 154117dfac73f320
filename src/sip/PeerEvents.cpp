// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/PeerEvents.h"

#include "app/Address.h"
#include "app/Translate.h"
#include "sip/CallData.h"
#include "sip/CallQueries.h"
#include "sip/CallTabs.h"
#include "sip/CallUi.h"
#include "sip/Dtmf.h"
#include "sip/EndCall.h"
#include "sip/EngineLog.h"
#include "sip/EngineState.h"
#include "sip/PeerTargets.h"
#include "sip/SipEventTexts.h"
#include "sip/StackSettings.h"

#include <QDateTime>

#include <optional>

namespace tallux {

namespace {

QString text(const pj_str_t& s) {
    return fromStackString(s.ptr, s.slen);
}

// nullopt means no such header, while a header without a value gives an empty text; only the first
// of that name is read.
std::optional<QString> headerOf(pjsip_rx_data* rdata, const char* name) {
    pj_str_t hname = pj_str(const_cast<char*>(name));
    auto* header = static_cast<pjsip_generic_string_hdr*>(
        pjsip_msg_find_hdr_by_name(rdata->msg_info.msg, &hname, nullptr));
    if (!header)
        return std::nullopt;
    return text(header->hvalue);
}

bool bodyIs(const pjsip_msg_body* body, const char* type, const char* subtype) {
    pj_str_t t = pj_str(const_cast<char*>(type));
    pj_str_t s = pj_str(const_cast<char*>(subtype));
    return pj_stricmp(&body->content_type.type, &t) == 0 &&
           pj_stricmp(&body->content_type.subtype, &s) == 0;
}

QString bodyText(const pjsip_msg_body* body) {
    return QString::fromUtf8(static_cast<const char*>(body->data), qsizetype(body->len));
}

// Sending through the transaction ends its TRYING state and lets the stack repeat the response to
// a retransmitted request.
void answer(pjsip_transaction* tsx, pjsip_rx_data* rdata, int code) {
    pjsip_tx_data* response = nullptr;
    if (pjsip_endpt_create_response(tsx->endpt, rdata, code, nullptr, &response) == PJ_SUCCESS)
        pjsip_tsx_send_msg(tsx, response);
}

// A transfer's progress for the call's tab.
void reportTransfer(pjsua_call_id callId, int code, const QString& status) {
    // A call that can no longer be read gets no report.
    auto info = CallInfo::read(callId);
    if (!info)
        return;
    info->lastStatus = code;
    postEngineEvent(new TransferStatusEvent({std::move(*info), status}));
}

void onUpdate(pjsua_call_id callId, pjsip_rx_data* rdata) {
    const QString identity = assertedIdentity(headerOf(rdata, "P-Asserted-Identity"),
                                              headerOf(rdata, "Remote-Party-Id"));
    if (identity.isEmpty())
        return;
    if (CallData* data = callDataOf(callId)) {
        // One lock covers both changes, so nobody holding it sees the new identity beside the old
        // name.
        CallDataLock guard(data->lock);
        data->assertedIdentity = identity;
        data->displayName.clear();
    }
}

// An empty INFO gets 200, a relay body 200 or 400 depending on whether a digit can be read, and
// the digit is posted only after the answer.
void onInfo(pjsua_call_id callId, pjsip_transaction* tsx, pjsip_rx_data* rdata) {
    const pjsip_msg_body* body = rdata->msg_info.msg->body;
    if (!body || body->len == 0) {
        answer(tsx, rdata, 200);
        return;
    }
    if (!bodyIs(body, "application", "dtmf-relay"))
        return; // someone else's content: not ours to answer
    const std::optional<QChar> signal = dtmfRelaySignal(bodyText(body));
    answer(tsx, rdata, signal ? 200 : 400);
    if (signal && engineWindowExists())
        postEngineEvent(new DtmfDigitEvent({-1, *signal, callId}));
}

void onCancel(pjsua_call_id callId, pjsip_rx_data* rdata) {
    const std::optional<QString> reason = headerOf(rdata, "Reason");
    const std::optional<QString> said = reason ? reasonText(*reason) : std::nullopt;
    // Without readable text in the header, an end reason stored earlier stays.
    if (!said)
        return;
    if (CallData* data = callDataOf(callId)) {
        CallDataLock guard(data->lock);
        data->endReason = *said;
    }
}

// The shown form of a transfer target, reported on the call's tab.
QString reportTarget(pjsua_call_id callId, const QString& target) {
    const std::shared_ptr<const StackSettings> settings = stackSettings();
    const QString shown =
        transferTargetText(parseUri(target), settings->accountId > 0, settings->accountDomain);
    reportTransfer(callId, 0, transferStatusText(shown, false));
    return shown;
}

// A transfer whose new call never appeared (the stack could not place it)
// stops counting as pending after this long.
constexpr qint64 kTransferStartMs = 5000;

// Whether a transfer the peer asked for earlier is still under way; if not,
// this one is taken as the call's pending transfer.
bool takePendingTransfer(pjsua_call_id callId) {
    CallData* data = ensureCallData(callId);
    CallDataLock guard(data->lock);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (data->transferPending &&
        (data->transferCallId >= 0 || now - data->transferAcceptedMs < kTransferStartMs))
        return false;
    data->transferPending = true;
    data->transferCallId = -1;
    data->transferAcceptedMs = now;
    return true;
}

// The peer of a confirmed call: its contact, where our requests go.
bool transferTargetAllowed(const pjsua_call_info& info, const QString& target) {
    const pj_str_t& peer = info.remote_contact.slen > 0 ? info.remote_contact : info.remote_info;
    const std::optional<TargetAddress> address = parseTargetAddress(target);
    return address &&
           targetAllowed(*address, targetRuleFor(info.acc_id, text(peer), *stackSettings()));
}

} // namespace

void onCallTransactionCallback(pjsua_call_id callId, pjsip_transaction* tsx, pjsip_event* event) {
    if (!event || event->type != PJSIP_EVENT_TSX_STATE)
        return;
    // `src` is a union: `rdata` holds a message only for RX_MSG events.
    const bool received = event->body.tsx_state.type == PJSIP_EVENT_RX_MSG;
    pjsip_rx_data* rdata = received ? event->body.tsx_state.src.rdata : nullptr;
    // UAS means the peer sent the request. INFO is limited to TRYING because later states of the
    // same transaction come here too, after it has been answered.
    if (tsx->role == PJSIP_ROLE_UAS && rdata) {
        if (pj_stricmp2(&tsx->method.name, "UPDATE") == 0)
            onUpdate(callId, rdata);
        else if (tsx->method.id == PJSIP_CANCEL_METHOD)
            onCancel(callId, rdata);
        else if (pj_stricmp2(&tsx->method.name, "INFO") == 0 &&
                 tsx->state == PJSIP_TSX_STATE_TRYING)
            onInfo(callId, tsx, rdata);
        return;
    }
    // A transfer of ours that the peer refused.
    if (tsx->role == PJSIP_ROLE_UAC && tsx->method.id == PJSIP_OTHER_METHOD &&
        pj_stricmp2(&tsx->method.name, "REFER") == 0 && tsx->state == PJSIP_TSX_STATE_COMPLETED &&
        tsx->status_code >= 300)
        reportTransfer(callId, tsx->status_code, transferStatusText(text(tsx->status_text), true));
}

void onCallTransferRequest(pjsua_call_id callId, const pj_str_t* target, pjsip_status_code* code,
                           pjsua_call_setting* setting) {
    setting->txt_cnt = 0; // the new call is a voice call like any other
    const QString targetText = text(*target);
    reportTarget(callId, targetText);
    pjsua_call_info info;
    if (pjsua_call_get_info(callId, &info) != PJ_SUCCESS ||
        info.state != PJSIP_INV_STATE_CONFIRMED) {
        *code = PJSIP_SC_DECLINE;
        return;
    }
    const auto refuse = [&](const QString& reason) {
        *code = PJSIP_SC_DECLINE;
        reportTransfer(callId, PJSIP_SC_DECLINE, reason + QStringLiteral(": ") + targetText);
    };
    // Only where the peer may send us.
    if (!transferTargetAllowed(info, targetText)) {
        refuse(translate(QStringLiteral("Call transfer refused, the target is not allowed")));
        return;
    }
    // A transfer to someone already on a call of ours would call them twice.
    const ParsedUri wanted = parseUri(targetText);
    const QString party = wanted.user + u'@' + hostWithoutPort(wanted.host);
    bool calledAlready = false;
    forEachCall([&](const pjsua_call_info& other) {
        const ParsedUri remote = parseUri(text(other.remote_info));
        if ((remote.user + u'@' + hostWithoutPort(remote.host))
                .compare(party, Qt::CaseInsensitive) == 0)
            calledAlready = true;
    });
    if (calledAlready) {
        *code = PJSIP_SC_DECLINE;
        return;
    }
    // One transfer at a time.
    if (!takePendingTransfer(callId))
        refuse(translate(QStringLiteral("Call transfer refused, another transfer is under way")));
}

void onCallTransferStatus(pjsua_call_id callId, int code, const pj_str_t* statusText,
                          pj_bool_t final, pj_bool_t* goOn) {
    // A 2xx settles the transfer, so further progress notices are declined; the hang-up follows on
    // the window thread.
    if (code >= 200 && code < 300)
        *goOn = PJ_FALSE;
    reportTransfer(callId, code, transferStatusText(text(*statusText), final));
}

void onCallReplaceRequest(pjsua_call_id callId, pjsip_rx_data*, int*, pj_str_t*,
                          pjsua_call_setting* setting) {
    pjsua_call_info info;
    // Video is kept only if the replaced call had remote video and can still be read.
    if (pjsua_call_get_info(callId, &info) != PJ_SUCCESS || info.rem_vid_cnt == 0)
        setting->vid_cnt = 0;
    setting->txt_cnt = 0;
}

// The line goes on the old call's tab, naming the party of the new call.
void onCallReplaced(pjsua_call_id oldCallId, pjsua_call_id newCallId) {
    pjsua_call_info info;
    if (pjsua_call_get_info(newCallId, &info) == PJ_SUCCESS)
        reportTarget(oldCallId, text(info.remote_info));
}

void onMwiInfo(pjsua_acc_id, pjsua_mwi_info* info) {
    if (!info || !info->rdata)
        return;
    const pjsip_msg_body* body = info->rdata->msg_info.msg->body;
    if (!body || !bodyIs(body, "application", "simple-message-summary"))
        return;
    postEngineEvent(new MwiInfoEvent(messageSummaryIn(bodyText(body))));
}

void onMwiState(pjsua_acc_id accountId, pjsip_evsub* subscription) {
    const pjsip_evsub_state state = pjsip_evsub_get_state(subscription);
    QString line = QStringLiteral("Message summary subscription of account %1: %2")
                       .arg(accountId)
                       .arg(QString::fromLatin1(pjsip_evsub_get_state_name(subscription)));
    if (state == PJSIP_EVSUB_STATE_TERMINATED) {
        if (const pj_str_t* reason = pjsip_evsub_get_termination_reason(subscription);
            reason && reason->slen > 0)
            line += QStringLiteral(" (") + text(*reason) + u')';
    }
    logInfo(line);
}

void showTransferStatus(const TransferStatus& status) {
    CallTab* tab = callTabs().forCall(status.call.id);
    if (tab)
        CallTabs::addStatusLine(*tab, status.status);
    // The hang-up does not depend on the tab, so a successful transfer ends the call even when no
    // tab is found.
    const int code = status.call.lastStatus;
    if (code >= 200 && code < 300) {
        if (tab)
            CallTabs::addStatusLine(*tab, translate(QStringLiteral(
                                              "Call transfered successfully, disconnecting call")));
        hangupCall(status.call.id);
    }
    callUi().callTabsChanged();
}

void showDtmfDigit(const DtmfDigit& digit) {
    if (!callUi().speakerMuted())
        playTones(digit.callId, QString(digit.digit), false);
    // `callId` decides the tab unless it is negative; then `tabCallId` does.
    const int onCall = digit.callId >= 0 ? digit.callId : digit.tabCallId;
    if (CallTab* tab = callTabs().forCall(onCall)) {
        CallTabs::addStatusLine(*tab, translate(QStringLiteral("DTMF received")) +
                                          QStringLiteral(": ") + digit.digit);
        callUi().callTabsChanged();
    }
}

void showMessageSummary(const MessageSummary& summary) {
    callUi().setMessageSummary(summary);
}

} // namespace tallux
