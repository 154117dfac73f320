// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/StackCallbacks.h"

#include "app/Address.h"
#include "app/Translate.h"
#include "sip/Buddies.h"
#include "sip/CallData.h"
#include "sip/CallState.h"
#include "sip/EngineEvents.h"
#include "sip/EngineLog.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/IncomingCall.h"
#include "sip/PeerEvents.h"
#include "sip/PeerTargets.h"
#include "sip/StackSettings.h"
#include "sip/TlsTrust.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tallux {

namespace {

// Connects the SIP stack to the program: installStackCallbacks fills the callback table, partly
// with handlers defined here and partly with those of other units. The handlers here for digits,
// registration and buddies copy what they need out of the stack's structures into an event and
// post it for the window thread. NAT detection logs its result and may queue a tray balloon. A
// redirection is different: its return value tells the stack what to do, so it is decided on the
// spot from the published settings and the per-call record.
QString text(const pj_str_t& s) {
    return fromStackString(s.ptr, s.slen);
}

void onDtmfDigit(pjsua_call_id callId, int digit) {
    // The stack passes the digit as its character code: 53 becomes '5'.
    if (engineWindowExists())
        postEngineEvent(new DtmfDigitEvent({callId, QChar(char16_t(digit))}));
}

void onRegStarted(pjsua_acc_id, pjsua_reg_info* info) {
    // `renew` is 0 when the account unregisters, which must not show as connecting.
    if (!info || !info->renew)
        return;
    // The stack reports the start after sending: a quick registrar's answer
    // may already be reported, and "Connecting..." must not come after it.
    pjsip_regc_info registration;
    // A registration client that is no longer busy has its answer already. If the query fails, the
    // start is still posted.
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
    // `rdata` is null when no response came in, as after a timeout, so there is a header to look
    // for only when it is set.
    if (state.code >= 400 && info->cbparam->rdata) {
        // 17 is the length of the header name; a pj_str_t carries its length and does not rely on
        // a terminating zero.
        static const pj_str_t name = {const_cast<char*>("P-Registrar-Error"), 17};
        auto* header = static_cast<pjsip_generic_string_hdr*>(
            pjsip_msg_find_hdr_by_name(info->cbparam->rdata->msg_info.msg, &name, nullptr));
        if (header)
            state.registrarError = text(header->hvalue);
    }
    postEngineEvent(new RegStateEvent(std::move(state)));
}

// Serves both presence and dialog state changes. Only the id travels, so the receiver has to look
// up the state itself.
void onBuddyState(pjsua_buddy_id buddyId) {
    if (engineWindowExists())
        postEngineEvent(new BuddyStateEvent(buddyId));
}

void onNatDetect(const pj_stun_nat_detect_result* result) {
    // On failure the detected type means nothing, so only the error is logged.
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

// A 3xx is followed once per call, and only where a transfer could go.
pjsip_redirect_op onCallRedirected(pjsua_call_id callId, const pjsip_uri* target,
                                   const pjsip_event*) {
    pjsua_call_info info;
    // The call's account and remote address select the rule that the target is checked against.
    if (pjsua_call_get_info(callId, &info) != PJ_SUCCESS)
        return PJSIP_REDIRECT_STOP;
    char printed[256];
    // A target too long for the buffer prints with a negative length and is logged as empty text.
    // The decision below uses the parsed address, not this text.
    const int length =
        target ? pjsip_uri_print(PJSIP_URI_IN_CONTACT_HDR, target, printed, sizeof printed - 1) : 0;
    const QString shown = QString::fromUtf8(printed, length > 0 ? length : 0);
    const std::optional<TargetAddress> address = targetAddressOf(target);
    if (!address || !targetAllowed(*address, targetRuleFor(info.acc_id, text(info.remote_info),
                                                           *stackSettings()))) {
        logInfo(QStringLiteral("Redirection of call %1 to %2 not followed: not an allowed target")
                    .arg(callId)
                    .arg(shown));
        // Reject refuses this target only, and the stack goes on to the next contact of the
        // response if there is one. Stop, used elsewhere here, ends the whole redirection and with
        // it the call attempt.
        return PJSIP_REDIRECT_REJECT;
    }
    CallData* data = ensureCallData(callId);
    // Taken only after the stack query above, since this lock is not to be held across a stack
    // call. It covers the test and the increment together.
    CallDataLock guard(data->lock);
    // The first allowed redirection finds 0 and raises it to 1; the next one finds 1 and stops.
    // Rejected targets do not count.
    if (data->redirectsFollowed >= 1) {
        logInfo(QStringLiteral("Redirection of call %1 to %2 not followed: it was redirected "
                               "once already")
                    .arg(callId)
                    .arg(shown));
        return PJSIP_REDIRECT_STOP;
    }
    ++data->redirectsFollowed;
    // Replace also puts the new target into the To header of the next INVITE.
    return PJSIP_REDIRECT_ACCEPT_REPLACE;
}

} // namespace

// Must run before pjsua_init, which copies the configuration holding this table. Entries not set
// here keep the caller's values.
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
    cb.on_buddy_dlg_event_state = onBuddyState;
    cb.on_buddy_evsub_dlg_event_state = noteBuddyDialogs;
    cb.on_nat_detect = onNatDetect;
    cb.on_call_redirected = onCallRedirected;
    cb.on_mwi_info = onMwiInfo;
    cb.on_mwi_state = onMwiState;
    cb.on_transport_state = onTransportState;
}

} // namespace tallux
