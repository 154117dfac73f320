// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shortcuts/ShortcutDispatch.h"

#include "app/Address.h"
#include "app/SettingsStore.h"
#include "app/ShortcutLine.h"
#include "sip/CallQueries.h"
#include "sip/Dtmf.h"
#include "sip/EventActions.h"
#include "sip/MessageTab.h"
#include "sip/PlaceCall.h"
#include "sip/TransferCall.h"
#include "ui/calls/TransferDialog.h"
#include "ui/dialpad/DialPad.h"
#include "ui/shell/Desktop.h"
#include "ui/shortcuts/ShortcutTypes.h"

#include <optional>

namespace tallux {

namespace {

// The remote party of the call window's current call.
std::optional<ParsedUri> currentRemote() {
    pjsua_call_info info;
    if (!stackCallInfo(currentCallId(), info))
        return std::nullopt;
    return parseUri(fromStackString(info.remote_info.ptr, info.remote_info.slen));
}

std::optional<TransferMode> transferModeOf(const QString& type) {
    if (type == u"transfer")
        return TransferMode::Blind;
    if (type == u"attendedTransfer")
        return TransferMode::Attended;
    if (type == u"conference")
        return TransferMode::InviteToConference;
    return std::nullopt;
}

} // namespace

void runShortcut(Desktop& desktop, const Shortcut& shortcut, bool useSecond) {
    const QString target =
        useSecond && !shortcut.number2.isEmpty() ? shortcut.number2 : shortcut.number;
    const QString type = resolveShortcutType(shortcut.type, callWindowHasActiveCall());
    if (type == u"call" || type == u"video") {
        // A ringing busy lamp: the call is picked up when call pickup is on.
        if (shortcut.ringing && pickupCall(shortcut.number))
            return;
        placeCall(target);
    } else if (type == u"message") {
        openMessageTab(target, {});
    } else if (type == u"dtmf") {
        if (DialPad* pad = dialPadOf(desktop))
            pad->sendDtmf(target, false);
        else
            sendDtmf(target, currentCallId(), false);
    } else if (const std::optional<TransferMode> mode = transferModeOf(type)) {
        if (target.isEmpty())
            openTransferDialog(desktop, *mode, currentCallId());
        else
            transferCall(*mode, target, currentCallId());
    } else if (type == u"runBatch" || type == u"callURL" || type == u"popURL") {
        const std::optional<ParsedUri> remote = currentRemote();
        const ParsedUri* current = remote ? &*remote : nullptr;
        if (type == u"runBatch")
            runBatchAction(target, current);
        else if (type == u"callURL")
            callUrlAction(target, current);
        else
            popUrlAction(target, current);
    }
}

} // namespace tallux
