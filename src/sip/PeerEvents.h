// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The SIP events besides call states: requests inside a call (UPDATE with a
// new identity, INFO carrying DTMF, CANCEL's reason, a failed REFER of
// ours), transfers the peer asks for, their progress, replaced calls, and
// the voicemail box's message summary. The stack-thread halves answer what
// must be answered at once and post the rest; the window-thread halves show it.
#include "sip/EngineEvents.h"

#include <pjsua-lib/pjsua.h>

namespace tallux {

// Stack threads: the pjsua callbacks.
void onCallTransactionCallback(pjsua_call_id callId, pjsip_transaction* tsx, pjsip_event* event);
void onCallTransferRequest(pjsua_call_id callId, const pj_str_t* target, pjsip_status_code* code,
                           pjsua_call_setting* setting);
void onCallTransferStatus(pjsua_call_id callId, int code, const pj_str_t* statusText,
                          pj_bool_t final, pj_bool_t* goOn);
void onCallReplaceRequest(pjsua_call_id callId, pjsip_rx_data* rdata, int* code, pj_str_t* text,
                          pjsua_call_setting* setting);
void onCallReplaced(pjsua_call_id oldCallId, pjsua_call_id newCallId);
void onMwiInfo(pjsua_acc_id accountId, pjsua_mwi_info* info);
// The account's subscription to its voicemail box changed state (logged).
void onMwiState(pjsua_acc_id accountId, pjsip_evsub* subscription);

// Window thread: the posted halves.
void showTransferStatus(const TransferStatus& status);
void showDtmfDigit(const DtmfDigit& digit);
void showMessageSummary(const MessageSummary& summary);

} // namespace tallux
