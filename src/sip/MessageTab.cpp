// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/MessageTab.h"

#include "app/Address.h"
#include "sip/CallTabs.h"
#include "sip/CallUi.h"
#include "sip/EngineState.h"

#include <pjsua-lib/pjsua.h>

namespace tallux {

bool openMessageTab(const QString& number, const QString& name) {
    const PreparedCall prepared = prepareCall(number);
    // The stack checks addresses only while it runs.
    const QByteArray check = prepared.uri.toUtf8();
    if (engineStarted && pjsua_verify_url(check.constData()) != PJ_SUCCESS)
        return false;
    const ParsedUri remote = parseUri(prepared.uri);
    CallTabs& tabs = callTabs();
    if (CallTab* tab = tabs.find(tabNumberKey(remote.user, remote.host))) {
        tabs.select(*tab);
        // An empty name keeps the one the tab has.
        if (!name.isEmpty())
            tab->name = name;
    } else {
        tabs.addFor(remote, !name.isEmpty() ? name : callUi().contactName(remote.user), true);
    }
    callUi().callTabsChanged();
    callUi().showCallWindow(true);
    return true;
}

} // namespace tallux
