// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/EngineState.h"

#include "app/Address.h"
#include "app/SettingsStore.h"

namespace tallux {

// Holds the engine's process-wide state, built on the first engineState() call, which also hands
// the address functions a view that reads that state live.
std::atomic<bool> engineStarted{false};

namespace {

// What the address functions see of the engine.
class StackAccountState : public EngineAccountState {
public:
    bool engineRunning() const override { return engineStarted; }
    int sipAccountId() const override { return engineState().mainAccountId; }
    int localAccountId() const override { return engineState().localAccountId; }
    bool hasTcpTransport() const override { return engineState().tcpTransportId >= 0; }
    bool hasTlsTransport() const override { return engineState().tlsTransportId >= 0; }
};

} // namespace

EngineState& engineState() {
    static EngineState state;
    static StackAccountState view;
    // The comma expression makes the installation part of a static initialiser, so it runs once,
    // however often engineState() is called.
    static const bool installed = (setEngineAccountState(&view), true);
    (void)installed;
    return state;
}

bool localAccountWanted() {
    return settingsStore().enableLocalAccount || settingsStore().accountId == 0;
}

} // namespace tallux
