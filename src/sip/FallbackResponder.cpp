// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/FallbackResponder.h"

#include <pjsua-lib/pjsua.h>

namespace tallux {

namespace {

pj_bool_t onRxRequest(pjsip_rx_data* rdata) {
    const pjsip_msg* msg = rdata->msg_info.msg;
    const bool hasToTag = rdata->msg_info.to && rdata->msg_info.to->tag.slen > 0;
    const pj_str_t& name = msg->line.req.method.name;
    const int status = fallbackResponse(std::string_view(name.ptr, size_t(name.slen)), hasToTag);
    if (status == 0)
        return PJ_FALSE;
    pjsip_endpt_respond_stateless(pjsua_get_pjsip_endpt(), rdata, status, nullptr, nullptr,
                                  nullptr);
    return PJ_TRUE;
}

pjsip_module g_module = [] {
    pjsip_module module{};
    module.name = pj_str(const_cast<char*>("mod-tallux-fallback"));
    module.id = -1;
    // After every module of the stack and of the program.
    module.priority = PJSIP_MOD_PRIORITY_APPLICATION + 64;
    module.on_rx_request = onRxRequest;
    return module;
}();

} // namespace

int fallbackResponse(std::string_view method, bool hasToTag) {
    // Methods of SIP and its common extensions: a user agent knows them even
    // when it does not serve them here.
    static constexpr std::string_view kKnown[] = {"INVITE", "BYE",    "REGISTER",  "OPTIONS",
                                                  "REFER",  "NOTIFY", "SUBSCRIBE", "MESSAGE",
                                                  "INFO",   "PRACK",  "UPDATE",    "PUBLISH"};
    if (method == "ACK")
        return 0;
    if (method == "CANCEL" || hasToTag)
        return PJSIP_SC_CALL_TSX_DOES_NOT_EXIST;
    for (std::string_view known : kKnown) {
        if (method == known)
            return PJSIP_SC_METHOD_NOT_ALLOWED;
    }
    return PJSIP_SC_NOT_IMPLEMENTED;
}

void installFallbackResponder() {
    // The endpoint that knew the module goes with each stop of the stack.
    g_module.id = -1;
    pjsip_endpt_register_module(pjsua_get_pjsip_endpt(), &g_module);
}

} // namespace tallux
