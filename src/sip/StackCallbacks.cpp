#include "sip/StackCallbacks.h"

#include "app/Address.h"
#include "app/Translate.h"
#include "sip/Buddies.h"
#include "sip/CallState.h"
#include "sip/EngineEvents.h"
#include "sip/EngineLog.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/IncomingCall.h"
#include "sip/MessageSummary.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tallux {

namespace {

QString text(const pj_str_t& s) {
    return fromStackString(s.ptr, s.slen);
}

void onDtmfDigit(pjsua_call_id callId, int digit) {
    if (engineWindowExists())
        postEngineEvent(new DtmfDigitEvent({callId, QChar(char16_t(digit))}));
}

void onCallTransferRequest(pjsua_call_id, const pj_str_t*, pjsip_status_code*,
                           pjsua_call_setting*) {}

void onCallTransferStatus(pjsua_call_id callId, int, const pj_str_t* statusText, pj_bool_t,
                          pj_bool_t*) {
    if (auto info = CallInfo::read(callId))
        postEngineEvent(new TransferStatusEvent({std::move(*info), text(*statusText)}));
}

void onCallReplaceRequest(pjsua_call_id, pjsip_rx_data*, int*, pj_str_t*, pjsua_call_setting*) {}

void onCallReplaced(pjsua_call_id, pjsua_call_id) {}

void onRegStarted(pjsua_acc_id, pjsua_reg_info* info) {
    if (!info || !info->renew)
        return;
    // The stack reports the start after sending: a quick registrar's answer
    // may already be reported, and "Connecting..." must not come after it.
    pjsip_regc_info registration;
    if (info->regc && pjsip_regc_get_info(info->regc, &registration) == PJ_SUCCESS &&
        !registration.is_busy)
        return;
    postEngineEvent(new RegStartedEvent(1));
}

void onRegState(pjsua_acc_id, pjsua_reg_info* info) {
    if (!engineWindowExists() || !info || !info->cbparam)
        return;
    RegState state;
    state.code = info->cbparam->code;
    if (state.code >= 400 && info->cbparam->rdata) {
        static const pj_str_t name = {const_cast<char*>("P-Registrar-Error"), 17};
        auto* header = static_cast<pjsip_generic_string_hdr*>(
            pjsip_msg_find_hdr_by_name(info->cbparam->rdata->msg_info.msg, &name, nullptr));
        if (header)
            state.registrarError = text(header->hvalue);
    }
    postEngineEvent(new RegStateEvent(std::move(state)));
}

void onBuddyState(pjsua_buddy_id buddyId) {
    if (engineWindowExists())
        postEngineEvent(new BuddyStateEvent(buddyId));
}

void onNatDetect(const pj_stun_nat_detect_result* result) {
    if (result->status != PJ_SUCCESS) {
        logError(QStringLiteral("NAT detection failed: ") + QString::fromUtf8(result->status_text));
        return;
    }
    if (result->nat_type == PJ_STUN_NAT_TYPE_SYMMETRIC && engineWindowExists()) {
        // The tray lives on the window thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
            engineUi().showTrayBalloon(
                translate(QStringLiteral("Symmetric NAT detected!")),
                translate(QStringLiteral("The softphpne may not work properly with enabled "
                                         "STUN and your internet connection.")),
                true);
        });
    }
    logInfo(QStringLiteral("NAT detected as %1").arg(QString::fromUtf8(result->nat_type_name)));
}

pjsip_redirect_op onCallRedirected(pjsua_call_id, const pjsip_uri*, const pjsip_event*) {
    return PJSIP_REDIRECT_ACCEPT_REPLACE;
}

void onMwiInfo(pjsua_acc_id, pjsua_mwi_info* info) {
    if (!info || !info->rdata || !info->rdata->msg_info.msg->body)
        return;
    const pjsip_msg_body* body = info->rdata->msg_info.msg->body;
    postEngineEvent(
        new MwiInfoEvent(messagesWaiting(static_cast<const char*>(body->data), body->len)));
}

} // namespace

void installStackCallbacks(pjsua_callback& cb) {
    cb.on_call_state = onCallStateCallback;
    cb.on_incoming_call = onIncomingCallCallback;
    cb.on_call_tsx_state = onCallTransactionCallback;
    cb.on_call_media_state = onCallMediaStateCallback;
    cb.on_dtmf_digit = onDtmfDigit;
    cb.on_call_transfer_request2 = onCallTransferRequest;
    cb.on_call_transfer_status = onCallTransferStatus;
    cb.on_call_replace_request2 = onCallReplaceRequest;
    cb.on_call_replaced = onCallReplaced;
    cb.on_reg_started2 = onRegStarted;
    cb.on_reg_state2 = onRegState;
    cb.on_buddy_state = onBuddyState;
    cb.on_buddy_evsub_state = noteBuddyDocument;
    cb.on_nat_detect = onNatDetect;
    cb.on_call_redirected = onCallRedirected;
    cb.on_mwi_info = onMwiInfo;
}

} // namespace tallux
