// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main window's call timers: pending auto-answer (1325) and forward
// (1326), the local ringback (1311), the DTMF queue (one per call) and the
// tone timers. Lives on the window thread; the incoming-call rules on the
// stack thread only read the pending ids and start the timers by a queued call.
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <map>
#include <memory>

namespace tallux {

class CallTimers : public QObject {
    Q_OBJECT
public:
    CallTimers();

    QTimer autoAnswer; // 1325
    QTimer forward;    // 1326
    QTimer ringback;   // 1311
    QTimer callTimer;  // 1314
    QTimer toneBusy;
    QTimer sharedTone;

    std::atomic<int> autoAnswerCallId{-1};
    std::atomic<int> forwardCallId{-1};

    // Any thread: arms the timer for the call, unless one is pending
    // (returns false then).
    bool armAutoAnswer(int callId, int ms);
    bool armForward(int callId, int ms);
    // Window thread: kills both pending timers and resets their call ids.
    void killPending();

    void startDtmfQueue(int callId, int ms);
    void stopDtmfQueue(int callId);

    // The SIP Call-ID of the last call the user answered or declined.
    QString lastAnsweredCallId() const;
    void setLastAnsweredCallId(const QString& callId);

    void stopAll();

private:
    mutable QMutex m_mutex;
    QString m_lastAnswered;
    std::map<int, std::unique_ptr<QTimer>> m_dtmfQueue;
};

// Created by the engine's event target on the window thread.
CallTimers& callTimers();
void createCallTimers();
void destroyCallTimers();

// Timer handlers (window thread).
void onToneBusyTick();
void onSharedToneIdle();
void onDtmfQueueTimer(int callId);
void onAutoAnswerTimer();
void onForwardTimer();
void onCallTimer();

} // namespace tallux
