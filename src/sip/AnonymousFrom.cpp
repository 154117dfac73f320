// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/AnonymousFrom.h"

#include "sip/MessageData.h"

#include <mutex>
#include <set>
#include <string>

namespace tallux {

namespace {

// Gives the requests of anonymous dialogs an anonymous From as they are sent. A request with the
// marker header puts its Call-ID into a shared set, and later requests are recognised by that
// Call-ID alone. An entry stays until its dialog is forgotten or the module is reset; the mutex
// guards the set across threads.
std::mutex g_mutex;
std::set<std::string> g_dialogs; // Call-IDs of anonymous dialogs

pj_bool_t onTxRequest(pjsip_tx_data* tdata) {
    pjsip_msg* msg = tdata->msg;
    auto* callIdHeader =
        static_cast<pjsip_cid_hdr*>(pjsip_msg_find_hdr(msg, PJSIP_H_CALL_ID, nullptr));
    auto* from = static_cast<pjsip_from_hdr*>(pjsip_msg_find_hdr(msg, PJSIP_H_FROM, nullptr));
    if (!callIdHeader || !from)
        return PJ_FALSE;
    const std::string callId(callIdHeader->id.ptr, size_t(callIdHeader->id.slen));
    pj_str_t markerName = pj_str(const_cast<char*>(kAnonymousMarker));
    auto* marker = static_cast<pjsip_hdr*>(pjsip_msg_find_hdr_by_name(msg, &markerName, nullptr));
    {
        std::lock_guard guard(g_mutex);
        if (marker) {
            pj_list_erase(marker);
            g_dialogs.insert(callId);
        } else if (!g_dialogs.count(callId)) {
            return PJ_FALSE;
        }
    }
    const QByteArray text = kAnonymousFrom.toUtf8();
    pj_str_t value;
    // The parser needs null-terminated text and the parsed URI points into it, so the copy is made
    // in the message's own pool and lives as long as the message.
    pj_strdup2_with_null(tdata->pool, &value, text.constData());
    pjsip_uri* uri =
        pjsip_parse_uri(tdata->pool, value.ptr, size_t(value.slen), PJSIP_PARSE_URI_AS_NAMEADDR);
    if (uri) {
        from->uri = uri;
        // Drops an already printed form of the message, which would still hold the old From.
        pjsip_tx_data_invalidate_msg(tdata);
    }
    // Zero lets sending go on; another value from this callback would stop the message.
    return PJ_FALSE;
}

pjsip_module g_module = [] {
    pjsip_module module{};
    module.name = pj_str(const_cast<char*>("mod-tallux-anonymous"));
    module.id = -1;
    // Before the transport layer prints the message.
    module.priority = PJSIP_MOD_PRIORITY_TRANSPORT_LAYER + 1;
    module.on_tx_request = onTxRequest;
    return module;
}();

} // namespace

void installAnonymousFrom() {
    // An id of -1 means unregistered, so a repeated call does nothing.
    if (g_module.id == -1)
        pjsip_endpt_register_module(pjsua_get_pjsip_endpt(), &g_module);
}

void resetAnonymousFrom() {
    // The endpoint that knew the module is gone with the stack.
    g_module.id = -1;
    std::lock_guard guard(g_mutex);
    g_dialogs.clear();
}

void forgetAnonymousDialog(const QString& sipCallId) {
    const QByteArray id = sipCallId.toUtf8();
    std::lock_guard guard(g_mutex);
    g_dialogs.erase(std::string(id.constData(), size_t(id.size())));
}

int anonymousDialogCount() {
    std::lock_guard guard(g_mutex);
    return int(g_dialogs.size());
}

} // namespace tallux
