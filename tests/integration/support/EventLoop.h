// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Waiting in a test while this thread's events run: queued engine events,
// D-Bus calls to objects the test serves, timers, and objects deleted later,
// which go as they would in the program's event loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace tallux::testing {

// Runs the thread's events until the condition holds or time is up.
template <typename Condition> bool processUntil(Condition condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

inline void processFor(int milliseconds) {
    processUntil([] { return false; }, milliseconds);
}

} // namespace tallux::testing
