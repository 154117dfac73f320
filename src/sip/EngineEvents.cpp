#include "sip/EngineEvents.h"

#include "sip/Accounts.h"
#include "sip/EngineLog.h"
#include "sip/Network.h"

#include <QCoreApplication>

#include <atomic>
#include <memory>

namespace tallux {

namespace {
std::atomic<EngineEventTarget*> g_target{nullptr};
} // namespace

EngineEventTarget::EngineEventTarget() {
    g_target = this;
}

EngineEventTarget::~EngineEventTarget() {
    EngineEventTarget* self = this;
    g_target.compare_exchange_strong(self, nullptr);
}

bool engineWindowExists() {
    return g_target.load() != nullptr;
}

void postEngineEvent(QEvent* event) {
    std::unique_ptr<QEvent> owned(event);
    if (EngineEventTarget* target = g_target.load())
        QCoreApplication::postEvent(target, owned.release());
}

bool EngineEventTarget::event(QEvent* e) {
    switch (int(e->type())) {
    case UM_REG_STARTED:
        onRegStarted(static_cast<RegStartedEvent*>(e)->payload());
        return true;
    case UM_ON_REG_STATE:
        onRegState(static_cast<RegStateEvent*>(e)->payload());
        return true;
    case UM_NETWORK_CHANGED:
        onNetworkChanged();
        return true;
    case UM_ON_CALL_STATE:
    case UM_ON_INCOMING_CALL:
    case UM_ON_CALL_MEDIA_STATE:
    case UM_ON_CALL_TRANSFER_STATUS:
    case UM_ON_MWI_INFO:
    case UM_ON_BUDDY_STATE:
    case UM_ON_DTMF_DIGIT:
        // Handled by the call and presence work; the payload goes with the event.
        return true;
    default:
        return QObject::event(e);
    }
}

} // namespace tallux
