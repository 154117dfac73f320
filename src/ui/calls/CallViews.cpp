// SPDX-License-Identifier: GPL-2.0-or-later
// The call window's view of the stack's calls.
#include "ui/calls/CallWindowRules.h"

#include "app/Address.h"
#include "sip/CallData.h"
#include "sip/CallQueries.h"
#include "sip/CallTabs.h"
#include "sip/EngineState.h"

namespace tallux {

namespace {

// The label is the first of these that is not empty: the tab's name, the call data's display name,
// the user part of the remote address, its host. A caller 100 without a name is thus shown as
// "100".
CallView viewOf(const pjsua_call_info& info) {
    CallView view;
    view.callId = info.id;
    view.state = info.state;
    view.mediaStatus = info.media_status;
    view.incoming = info.role == PJSIP_ROLE_UAS;
    view.hasMedia = pjsua_call_has_media(info.id);
    QString name;
    if (CallData* data = callDataOf(info.id)) {
        // The lock is held just while the shared fields are copied, and is released before the
        // tabs are searched.
        CallDataLock guard(data->lock);
        view.inConference = data->inConference;
        view.encrypted = data->allMediaEncrypted != 0;
        name = data->displayName;
    }
    if (const CallTab* tab = callTabs().forCall(info.id); tab && !tab->name.isEmpty())
        name = tab->name;
    if (name.isEmpty()) {
        const ParsedUri remote =
            parseUri(fromStackString(info.remote_info.ptr, info.remote_info.slen));
        name = remote.user.isEmpty() ? remote.host : remote.user;
    }
    view.label = name;
    return view;
}

} // namespace

// Empty when the engine is not started, which is tested before the stack is asked, or when
// stackCallInfo fails for this id.
std::optional<CallView> callView(int callId) {
    pjsua_call_info info;
    if (!engineStarted || !stackCallInfo(callId, info))
        return std::nullopt;
    return viewOf(info);
}

std::vector<CallView> otherCallViews(int callId) {
    std::vector<CallView> views;
    if (!engineStarted)
        return views;
    forEachCall([&](const pjsua_call_info& info) {
        if (info.id != callId)
            views.push_back(viewOf(info));
    });
    return views;
}

} // namespace tallux
