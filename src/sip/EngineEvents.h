// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The events the stack's threads (and the address watcher) post to the window
// thread, and the object that receives them. Each event owns its payload.
#include "app/Events.h"
#include "sip/CallInfo.h"
#include "sip/ServerCertificate.h"
#include "sip/SipEventTexts.h"

#include <QObject>
#include <QTimer>

#include <optional>

namespace tallux {

struct RegState {
    int code = 0;
    std::optional<QString> registrarError; // "P-Registrar-Error" of an error answer
};
struct TransferStatus {
    CallInfo call;
    QString status;
};
struct DtmfDigit {
    int callId = -1; // the tone's call; -1 for SIP INFO (the shared generator)
    QChar digit;
    int tabCallId = -1; // the call it came on, for its tab
};

using RegStartedEvent = TypedEvent<UM_REG_STARTED, int>;
using RegStateEvent = TypedEvent<UM_ON_REG_STATE, RegState>;
using TransferStatusEvent = TypedEvent<UM_ON_CALL_TRANSFER_STATUS, TransferStatus>;
using MwiInfoEvent = TypedEvent<UM_ON_MWI_INFO, MessageSummary>;
using BuddyStateEvent = TypedEvent<UM_ON_BUDDY_STATE, int>;
using DtmfDigitEvent = TypedEvent<UM_ON_DTMF_DIGIT, DtmfDigit>;
using NetworkChangedEvent = TypedEvent<UM_NETWORK_CHANGED>;
using ServerCertificateEvent = TypedEvent<UM_SERVER_CERTIFICATE, ServerCertificate>;

// Receives the engine's events on the window thread and hands each to its
// handler. Created with the main window, destroyed after the engine stopped.
class EngineEventTarget : public QObject {
    Q_OBJECT
public:
    EngineEventTarget();
    ~EngineEventTarget() override;

protected:
    bool event(QEvent* e) override;

private:
    bool handle(QEvent* e);

    // After a burst of events, once quiet: the memory it took goes back.
    QTimer m_quietTimer;
    int m_eventsSinceQuiet = 0;
};

// True while the target exists (the main window is up). Any thread.
bool engineWindowExists();
// Posts to the target, or drops (and frees) the event when there is none. Any thread.
void postEngineEvent(QEvent* event);
// Handles the events already posted to the target, now. Window thread.
void deliverEngineEvents();

} // namespace tallux
