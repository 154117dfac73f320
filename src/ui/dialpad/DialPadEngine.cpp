// SPDX-License-Identifier: GPL-2.0-or-later
// The dial pad's actions on the engine's call operations.
#include "ui/dialpad/DialPadActions.h"

#include "sip/CallOperations.h"
#include "sip/Dtmf.h"
#include "sip/EngineState.h"

namespace tallux {

namespace {

// Forwards the pad's requests to the engine's free functions and keeps no state but the callback
// that opens the transfer dialog. Each question is answered from the engine at that moment.
// Questions about active calls and button states check engineStarted first, so a pad shown while
// the engine is stopped gets a plain "no". The tallux:: prefix is needed where names match:
// without it the method would find itself.
class EngineDialPadActions final : public DialPadActions {
public:
    explicit EngineDialPadActions(std::function<void(int)> openTransfer)
        : m_openTransfer(std::move(openTransfer)) {}

    bool engineRunning() const override { return engineStarted; }
    bool placeCall(const QString& number) override { return tallux::placeCall(number); }
    void redialLastCall() override { tallux::redialLastCall(); }
    void sendDtmf(const QString& digits, int callId) override {
        tallux::sendDtmf(digits, callId, false);
    }
    int currentCallId() const override { return tallux::currentCallId(); }
    bool hasActiveCalls() const override { return engineStarted && callWindowHasActiveCall(); }
    HoldTransferButtons currentCallButtons() const override {
        pjsua_call_info info;
        // The stack is not asked while the engine is stopped. If either check fails, info holds
        // nothing usable, and -1 stands for "no call state".
        if (!engineStarted || !stackCallInfo(tallux::currentCallId(), info))
            return holdTransferButtonsFor(-1, false, PJSUA_CALL_MEDIA_NONE);
        return holdTransferButtonsFor(info.state, info.media_cnt > 0, info.media_status);
    }
    void endCall(int callId) override { tallux::endCall(callId); }
    void hangupAll() override { tallux::hangupAll(false); }
    void toggleHold() override { tallux::toggleHold(); }
    void openTransferDialog(int callId) override {
        // Calling an empty std::function throws, so without a callback the request does nothing.
        if (m_openTransfer)
            m_openTransfer(callId);
    }
    std::optional<BridgeSignal> bridgeSignal() const override { return readBridgeSignal(); }

private:
    std::function<void(int)> m_openTransfer;
};

} // namespace

std::unique_ptr<DialPadActions> engineDialPadActions(std::function<void(int)> openTransfer) {
    return std::make_unique<EngineDialPadActions>(std::move(openTransfer));
}

} // namespace tallux
