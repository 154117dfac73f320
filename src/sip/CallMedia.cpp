// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallState.h"

#include "app/Translate.h"
#include "sip/CallTabs.h"
#include "sip/CallUi.h"
#include "sip/Dtmf.h"

namespace tallux {

// Applies a media report to the call's tab, level meters and tones. While the media is active or
// held by the peer the meters run; in the other states the call's tone generator is destroyed. The
// status also picks the tab's new line and is then stored in the tab.
void onCallMediaState(const CallReport& report) {
    const CallInfo& info = report.info;
    const int status = info.mediaStatus;
    const bool active = status == PJSUA_CALL_MEDIA_ACTIVE || status == PJSUA_CALL_MEDIA_REMOTE_HOLD;
    if (active) {
        callUi().startLevelMeters();
    } else if (CallData* data = callDataOf(info.id)) {
        destroyToneGenerator(*data);
    }
    CallTab* tab = callTabs().forCall(info.id);
    QString text;
    switch (status) {
    case PJSUA_CALL_MEDIA_REMOTE_HOLD:
        text = QStringLiteral("Call on Remote Hold");
        break;
    case PJSUA_CALL_MEDIA_LOCAL_HOLD:
        text = QStringLiteral("Call on Local Hold");
        break;
    case PJSUA_CALL_MEDIA_NONE:
        text = QStringLiteral("Call on Hold");
        break;
    case PJSUA_CALL_MEDIA_ACTIVE:
        // The stored state still holds the previous status here, so a repeated active report adds
        // no second line.
        if (tab && tab->state != kTabEnded && tab->state != status)
            text = QStringLiteral("Call is Active");
        break;
    default:
        break;
    }
    if (tab) {
        if (!text.isEmpty())
            CallTabs::addStatusLine(*tab, translate(text));
        tab->state = status;
    }
    callUi().callTabsChanged();
    if (active)
        callUi().applyAudioLevels();
}

} // namespace tallux
