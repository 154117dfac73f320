// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallRequestLimit.h"

#include "sip/EngineLog.h"

#include <pjsua-lib/pjsua.h>

#include <chrono>
#include <mutex>

namespace tallux {

namespace {

constexpr int kRetryAfterSeconds = 1;
constexpr auto kLogInterval = std::chrono::seconds(5);

// One log line per burst, then one every few seconds with the count.
std::mutex g_logLock;
std::chrono::steady_clock::time_point g_lastLog;
int g_unlogged = 0;

void noteRefusal() {
    const auto now = std::chrono::steady_clock::now();
    int count = 0;
    {
        std::lock_guard lock(g_logLock);
        ++g_unlogged;
        if (g_lastLog != std::chrono::steady_clock::time_point{} && now - g_lastLog < kLogInterval)
            return;
        g_lastLog = now;
        count = g_unlogged;
        g_unlogged = 0;
    }
    logInfo(QStringLiteral("Requests inside a call refused: %1 while the call had %2 under way")
                .arg(count)
                .arg(kMaxCallTransactions));
}

std::string_view view(const pj_str_t& text) {
    return std::string_view(text.ptr, size_t(text.slen));
}

pj_bool_t onRxRequest(pjsip_rx_data* rdata) {
    const auto& info = rdata->msg_info;
    if (!info.to || info.to->tag.slen == 0 || !info.from || !info.cid)
        return PJ_FALSE;
    const std::string_view method = view(info.msg->line.req.method.name);
    if (!refusesCallRequest(method, kMaxCallTransactions))
        return PJ_FALSE;
    // For a request that reaches us, the To tag is ours and the From tag the peer's.
    pjsip_dialog* dialog =
        pjsip_ua_find_dialog(&info.cid->id, &info.to->tag, &info.from->tag, PJ_TRUE);
    if (!dialog)
        return PJ_FALSE;
    const int underWay = dialog->tsx_count;
    pjsip_dlg_dec_lock(dialog);
    if (!refusesCallRequest(method, underWay))
        return PJ_FALSE;

    pjsip_hdr headers;
    pj_list_init(&headers);
    pj_list_push_back(&headers,
                      pjsip_retry_after_hdr_create(rdata->tp_info.pool, kRetryAfterSeconds));
    pjsip_endpt_respond_stateless(pjsua_get_pjsip_endpt(), rdata, PJSIP_SC_SERVICE_UNAVAILABLE,
                                  nullptr, &headers, nullptr);
    noteRefusal();
    return PJ_TRUE;
}

pjsip_module g_module = [] {
    pjsip_module module{};
    module.name = pj_str(const_cast<char*>("mod-tallux-call-request-limit"));
    module.id = -1;
    module.priority = PJSIP_MOD_PRIORITY_UA_PROXY_LAYER - 1;
    module.on_rx_request = onRxRequest;
    return module;
}();

} // namespace

bool refusesCallRequest(std::string_view method, int transactionsUnderWay) {
    // Ending the call must stay possible whatever came before.
    if (method == "ACK" || method == "BYE" || method == "CANCEL")
        return false;
    return transactionsUnderWay >= kMaxCallTransactions;
}

void installCallRequestLimit() {
    // The endpoint that knew the module goes with each stop of the stack.
    g_module.id = -1;
    pjsip_endpt_register_module(pjsua_get_pjsip_endpt(), &g_module);
}

} // namespace tallux
