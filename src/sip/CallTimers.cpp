// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallTimers.h"

#include "sip/Ringback.h"

#include <QMetaObject>

namespace tallux {

namespace {
std::unique_ptr<CallTimers> g_timers;
} // namespace

CallTimers::CallTimers() {
    for (QTimer* timer : {&autoAnswer, &forward})
        timer->setSingleShot(true);
    sharedTone.setSingleShot(true);
    // Ringback, callTimer and toneBusy are not single-shot: they repeat until stopped.
    ringback.setInterval(4500);
    connect(&autoAnswer, &QTimer::timeout, this, [] { onAutoAnswerTimer(); });
    connect(&forward, &QTimer::timeout, this, [] { onForwardTimer(); });
    connect(&ringback, &QTimer::timeout, this, [] { onRingbackTimer(); });
    connect(&callTimer, &QTimer::timeout, this, [] { onCallTimer(); });
    connect(&toneBusy, &QTimer::timeout, this, [] { onToneBusyTick(); });
    connect(&sharedTone, &QTimer::timeout, this, [] { onSharedToneIdle(); });
}

bool CallTimers::armAutoAnswer(int callId, int ms) {
    int none = -1;
    // The exchange succeeds only while the id is -1, so of two calls arriving together one arms
    // the timer and the other gets false.
    if (!autoAnswerCallId.compare_exchange_strong(none, callId))
        return false;
    // A QTimer can only be started from its own thread, hence the queued call.
    QMetaObject::invokeMethod(
        this, [this, ms] { autoAnswer.start(ms); }, Qt::QueuedConnection);
    return true;
}

bool CallTimers::armForward(int callId, int ms) {
    int none = -1;
    if (!forwardCallId.compare_exchange_strong(none, callId))
        return false;
    QMetaObject::invokeMethod(
        this, [this, ms] { forward.start(ms); }, Qt::QueuedConnection);
    return true;
}

void CallTimers::killPending() {
    autoAnswer.stop();
    forward.stop();
    autoAnswerCallId = -1;
    forwardCallId = -1;
}

void CallTimers::startDtmfQueue(int callId, int ms) {
    auto& timer = m_dtmfQueue[callId];
    // Made once per call id and then reused; starting it while it runs begins the wait anew.
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        connect(timer.get(), &QTimer::timeout, this, [callId] { onDtmfQueueTimer(callId); });
    }
    timer->start(ms);
}

void CallTimers::stopDtmfQueue(int callId) {
    auto it = m_dtmfQueue.find(callId);
    if (it != m_dtmfQueue.end())
        it->second->stop();
}

QString CallTimers::lastAnsweredCallId() const {
    QMutexLocker guard(&m_mutex);
    return m_lastAnswered;
}

void CallTimers::setLastAnsweredCallId(const QString& callId) {
    QMutexLocker guard(&m_mutex);
    m_lastAnswered = callId;
}

void CallTimers::stopAll() {
    killPending();
    ringback.stop();
    callTimer.stop();
    toneBusy.stop();
    sharedTone.stop();
    for (auto& [id, timer] : m_dtmfQueue)
        timer->stop();
}

CallTimers& callTimers() {
    // The first use creates the timers, which then belong to the calling thread, so it must be the
    // window thread.
    if (!g_timers)
        g_timers = std::make_unique<CallTimers>();
    return *g_timers;
}

void createCallTimers() {
    callTimers();
}

void destroyCallTimers() {
    g_timers.reset();
}

} // namespace tallux
