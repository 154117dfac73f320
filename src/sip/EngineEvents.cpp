// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/EngineEvents.h"

#include "platform/FreeMemory.h"
#include "sip/Accounts.h"
#include "sip/Buddies.h"
#include "sip/CallEvents.h"
#include "sip/CallOperations.h"
#include "sip/CallRecording.h"
#include "sip/CallState.h"
#include "sip/CallTabs.h"
#include "sip/CallTimers.h"
#include "sip/CallUi.h"
#include "sip/Engine.h"
#include "sip/EngineLog.h"
#include "sip/EngineState.h"
#include "sip/IncomingCall.h"
#include "sip/Network.h"
#include "sip/PeerEvents.h"
#include "sip/StackSettings.h"
#include "sip/TlsTrust.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <atomic>
#include <memory>

namespace tallux {

namespace {
// Null before the target is built and once its destruction begins; read from other threads, hence
// atomic.
std::atomic<EngineEventTarget*> g_target{nullptr};
} // namespace

namespace {
// A burst worth giving memory back after, and how quiet the stack must be
// first: each request it answered is kept 32 s (for a retransmission), and
// what the transactions held is freed some time after.
constexpr int kBurstEvents = 1000;
constexpr int kQuietMs = 40000;
} // namespace

EngineEventTarget::EngineEventTarget() {
    createCallTimers();
    g_target = this;
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(kQuietMs);
    connect(&m_quietTimer, &QTimer::timeout, this, [this] {
        m_eventsSinceQuiet = 0;
        returnFreedMemory();
    });
    // What the window thread changed in the settings reaches the stack's
    // copy on the thread's next pass through its event loop.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] {
            publishStackSettings();
            // A stack call of this pass may have armed a timer the event
            // thread's wait does not know of.
            wakeEngineForTimers();
        });
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, publishStackSettings);
    }
}

EngineEventTarget::~EngineEventTarget() {
    EngineEventTarget* self = this;
    // Withdrawn first, so later posts are dropped while the timers and tabs go. The exchange
    // clears the pointer only if it still names this object.
    g_target.compare_exchange_strong(self, nullptr);
    destroyCallTimers();
    callTabs().clear();
}

bool engineWindowExists() {
    return g_target.load() != nullptr;
}

void postEngineEvent(QEvent* event) {
    std::unique_ptr<QEvent> owned(event);
    // Qt takes ownership only on this path and deletes the event after delivery; without a target,
    // `owned` frees it on return.
    if (EngineEventTarget* target = g_target.load())
        QCoreApplication::postEvent(target, owned.release());
}

void deliverEngineEvents() {
    if (EngineEventTarget* target = g_target.load())
        QCoreApplication::sendPostedEvents(target);
}

bool EngineEventTarget::event(QEvent* e) {
    const bool handled = handle(e);
    publishStackSettings();
    if (++m_eventsSinceQuiet >= kBurstEvents)
        m_quietTimer.start(); // again with every event: it fires once all is quiet
    return handled;
}

bool EngineEventTarget::handle(QEvent* e) {
    const int type = int(e->type());
    // A report posted before the stack stopped may arrive after: it is
    // dropped (its payload freed with the event), never handed to a stack
    // that is gone.
    if (type >= QEvent::User && type != UM_NETWORK_CHANGED && !engineStarted)
        return true;
    switch (type) {
    case UM_REG_STARTED:
        onRegStarted(static_cast<RegStartedEvent*>(e)->payload());
        return true;
    case UM_ON_REG_STATE:
        onRegState(static_cast<RegStateEvent*>(e)->payload());
        return true;
    case UM_NETWORK_CHANGED:
        onNetworkChanged();
        return true;
    case UM_SERVER_CERTIFICATE:
        onServerCertificateRefused(static_cast<ServerCertificateEvent*>(e)->payload());
        return true;
    case UM_ON_CALL_STATE:
        onCallState(static_cast<CallReportEvent*>(e)->payload());
        return true;
    case UM_ON_INCOMING_CALL:
        onIncomingCall(static_cast<IncomingReportEvent*>(e)->payload());
        return true;
    case UM_ON_CALL_MEDIA_STATE:
        onCallMediaState(static_cast<MediaReportEvent*>(e)->payload());
        return true;
    case UM_SHOW_INCOMING:
        showIncoming(static_cast<ShowIncomingEvent*>(e)->payload());
        return true;
    case UM_CALL_ANSWER: {
        const CallAnswer& answer = static_cast<CallAnswerEvent*>(e)->payload();
        answerCall(answer.callId, answer.code < 0 ? answer.code : 0);
        return true;
    }
    case UM_CALL_HANGUP:
        hangupCall(static_cast<CallHangupEvent*>(e)->payload());
        return true;
    case UM_CALL_TAB_UPDATE:
        callUi().callTabsChanged();
        return true;
    case UM_PLAYBACK_DONE:
        onPlaybackDone();
        return true;
    case UM_CALL_RECORDING: {
        const CallRecording& recording = static_cast<CallRecordingEvent*>(e)->payload();
        if (recording.start) {
            if (!callUi().startRecording(recording.callId))
                reportRecordingFailure(recording.callId);
        } else if (CallData* call = callDataOf(recording.callId))
            callUi().stopRecording(*call);
        return true;
    }
    case UM_ON_BUDDY_STATE:
        showBuddyState(static_cast<BuddyStateEvent*>(e)->payload());
        return true;
    case UM_ON_CALL_TRANSFER_STATUS:
        showTransferStatus(static_cast<TransferStatusEvent*>(e)->payload());
        return true;
    case UM_ON_MWI_INFO:
        showMessageSummary(static_cast<MwiInfoEvent*>(e)->payload());
        return true;
    case UM_ON_DTMF_DIGIT:
        showDtmfDigit(static_cast<DtmfDigitEvent*>(e)->payload());
        return true;
    default:
        return QObject::event(e);
    }
}

} // namespace tallux
