/*
 * Turns logind's PrepareForSleep signal into the onSuspend and onResume callbacks, through a
 * system bus subscription made in the constructor.
 */
#include "platform/PowerEvents.h"

#include <QDBusConnection>

namespace tallux {

PowerEvents::PowerEvents(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() ||
        !bus.connect(QStringLiteral("org.freedesktop.login1"),
                     QStringLiteral("/org/freedesktop/login1"),
                     QStringLiteral("org.freedesktop.login1.Manager"),
                     QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool))))
        qInfo("Suspend and resume are not followed: no logind on the system bus");
}

// logind sends true before the machine sleeps and false after it wakes; a callback left unset is
// skipped.
void PowerEvents::prepareForSleep(bool sleeping) {
    if (sleeping && onSuspend)
        onSuspend();
    else if (!sleeping && onResume)
        onResume();
}

} // namespace tallux
