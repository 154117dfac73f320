// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Suspend and resume of the machine, from logind on the system bus. While it
// follows them it holds a "delay" inhibitor lock, so that the machine waits
// for onSuspend (calls ended, the server left) before it sleeps; the lock is
// released as soon as onSuspend returns, and taken again on resume. Without
// a system bus or logind nothing is reported (one log line says so).
#include <QObject>

#include <functional>

namespace tallux {

class PowerEvents : public QObject {
    Q_OBJECT
public:
    explicit PowerEvents(QObject* parent = nullptr);
    ~PowerEvents() override;

    std::function<void()> onSuspend;
    std::function<void()> onResume;

    // Whether a delay lock is held now (tests read it).
    bool holdsDelayLock() const { return m_lock >= 0; }

private slots:
    void prepareForSleep(bool sleeping);

private:
    void takeDelayLock();
    void releaseDelayLock();

    int m_lock = -1; // the inhibitor's descriptor; closing it releases the lock
    bool m_asking = false;
};

} // namespace tallux
