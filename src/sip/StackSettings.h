// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings the stack's threads read (the incoming-call rules, the
// call-state callbacks, transfer and redirect checks), as an immutable copy.
// The window thread owns the settings store and writes it without a lock;
// the stack's threads read this copy instead, which the window thread
// replaces under a lock whenever what it holds has changed.
#include <QString>

#include <memory>

namespace tallux {

struct StackSettings {
    int accountId = 0; // 0: no SIP account is active
    QString accountUsername;
    QString accountDomain;
    QString accountTransport;
    QString accountTlsCertificate; // the pinned fingerprint, or empty
    int mainAccountId = -1;        // the active SIP account in the stack
    int localAccountId = -1;       // the local account in the stack

    bool singleMode = false;
    bool forceCodec = false;
    bool autoRecording = false;
    QString autoAnswer;
    int autoAnswerDelay = 0;
    QString autoAnswerNumber;
    QString forwarding;
    QString forwardingNumber;
    int forwardingDelay = 0;
    QString denyIncoming;
    bool callWaiting = true;
    int autoHangUpTime = 0;
    int maxConcurrentCalls = 0;
    QString cmdIncomingCall;
    bool FWD = false;
    bool AA = false;
    bool AC = false;
    bool DND = false;

    bool operator==(const StackSettings&) const = default;
};

// The copy as the window thread last published it. Any thread; the copy
// stays valid while it is held.
std::shared_ptr<const StackSettings> stackSettings();

// Window thread: publishes the settings store's values (and the engine's
// account ids) when they differ from the copy. The engine does so as it
// starts and changes accounts, after each engine event, and once per pass of
// the window thread's event loop, which catches every other writer.
void publishStackSettings();

} // namespace tallux
