// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the dial pad asks of the engine: the call operations, DTMF, the call
// window's current call and the bridge's levels. The program's forward to the
// engine (engineDialPadActions); widget tests record them. Window thread only.
#include "devices/BridgeLevels.h"
#include "ui/dialpad/DialPadRules.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tallux {

class DialPadActions {
public:
    virtual ~DialPadActions() = default;

    virtual bool engineRunning() const = 0;
    // Places the call; a failure is shown by the call operation.
    virtual bool placeCall(const QString& number) = 0;
    virtual void redialLastCall() = 0;
    // Digits to a call (-1: only played locally, when local tones are on).
    virtual void sendDtmf(const QString& digits, int callId) = 0;
    // The call of the call window's selected tab, -1 when none.
    virtual int currentCallId() const = 0;
    // The call window holds a call that is not only ringing in.
    virtual bool hasActiveCalls() const = 0;
    virtual HoldTransferButtons currentCallButtons() const = 0;
    virtual void endCall(int callId) = 0;
    virtual void hangupAll() = 0;
    virtual void toggleHold() = 0;
    virtual void openTransferDialog(int callId) = 0;
    virtual std::optional<BridgeSignal> bridgeSignal() const = 0;
};

// The engine's operations. `openTransfer` opens the transfer dialog for a call.
std::unique_ptr<DialPadActions> engineDialPadActions(std::function<void(int)> openTransfer);

} // namespace tallux
