// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/PowerEvents.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

namespace tallux {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

PowerEvents::PowerEvents(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() ||
        !bus.connect(kLogind, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                     SLOT(prepareForSleep(bool)))) {
        qInfo("Suspend and resume are not followed: no logind on the system bus");
        return;
    }
    takeDelayLock();
}

PowerEvents::~PowerEvents() {
    releaseDelayLock();
}

// logind waits for a delay lock at most as long as it is configured to (5 s
// by default); the program releases it well before. Asked without waiting:
// the start-up does not wait for logind.
void PowerEvents::takeDelayLock() {
    if (m_lock >= 0 || m_asking)
        return;
    QDBusMessage inhibit =
        QDBusMessage::createMethodCall(kLogind, kPath, kManager, QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep") << QStringLiteral("TALLUX")
            << QStringLiteral("Calls end and the phone leaves its server before the machine "
                              "sleeps")
            << QStringLiteral("delay");
    m_asking = true;
    auto* pending =
        new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(inhibit), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                m_asking = false;
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
                call->deleteLater();
                if (reply.isError() || !reply.value().isValid()) {
                    qInfo("Suspend does not wait for the calls to end: logind gave no delay lock");
                    return;
                }
                // The reply's descriptor is closed with it: keep a copy of our own.
                if (m_lock < 0)
                    m_lock = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
            });
}

void PowerEvents::releaseDelayLock() {
    if (m_lock < 0)
        return;
    close(m_lock);
    m_lock = -1;
}

void PowerEvents::prepareForSleep(bool sleeping) {
    if (sleeping) {
        if (onSuspend)
            onSuspend();
        releaseDelayLock(); // now the machine may sleep
    } else {
        takeDelayLock();
        if (onResume)
            onResume();
    }
}

} // namespace tallux
