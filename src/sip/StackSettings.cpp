// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/StackSettings.h"

#include "app/SettingsStore.h"
#include "sip/EngineState.h"

#include <mutex>

namespace tallux {

namespace {

// Hands settings from the window thread to the stack's threads as immutable snapshots behind a
// shared pointer. Publishing gathers the values from the settings store and the engine state,
// compares them with the current snapshot and swaps the pointer only when something differs. The
// lock guards the pointer alone: a reader copies it and then reads without a lock.
std::mutex g_lock;
// Starts with the defaults, so readers get a valid snapshot even before the first publishing.
std::shared_ptr<const StackSettings> g_current = std::make_shared<const StackSettings>();

// Reads the store and the engine state without a lock, so it belongs on the window thread. A new
// setting must be copied here as well, or readers see only its default.
StackSettings fromStore() {
    const SettingsStore& store = settingsStore();
    const EngineState& state = engineState();
    StackSettings s;
    s.accountId = store.accountId;
    s.accountUsername = store.account.username;
    s.accountDomain = store.account.domain;
    s.accountTransport = store.account.transport;
    s.accountTlsCertificate = store.account.tlsCertificate;
    s.mainAccountId = state.mainAccountId;
    s.localAccountId = state.localAccountId;
    s.singleMode = store.singleMode;
    s.forceCodec = store.forceCodec;
    s.autoRecording = store.autoRecording;
    s.autoAnswer = store.autoAnswer;
    s.autoAnswerDelay = store.autoAnswerDelay;
    s.autoAnswerNumber = store.autoAnswerNumber;
    s.forwarding = store.forwarding;
    s.forwardingNumber = store.forwardingNumber;
    s.forwardingDelay = store.forwardingDelay;
    s.denyIncoming = store.denyIncoming;
    s.callWaiting = store.callWaiting;
    s.autoHangUpTime = store.autoHangUpTime;
    s.maxConcurrentCalls = store.maxConcurrentCalls;
    s.cmdIncomingCall = store.cmdIncomingCall;
    s.FWD = store.FWD;
    s.AA = store.AA;
    s.AC = store.AC;
    s.DND = store.DND;
    return s;
}

} // namespace

std::shared_ptr<const StackSettings> stackSettings() {
    const std::lock_guard<std::mutex> guard(g_lock);
    return g_current;
}

void publishStackSettings() {
    StackSettings next = fromStore();
    // Only the window thread replaces the copy, so it may compare unlocked.
    if (next == *g_current)
        return;
    // The copy is built before the lock is taken, so readers wait only for the pointer swap. Those
    // still holding the old snapshot keep it unchanged.
    auto copy = std::make_shared<const StackSettings>(std::move(next));
    const std::lock_guard<std::mutex> guard(g_lock);
    g_current = std::move(copy);
}

} // namespace tallux
