// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/ActionShell.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace tallux {

namespace {

// Runs desktop actions on the application's own thread, whichever thread asks for them. The shell
// pointer is atomic and is read when the action runs, not when it is requested, so a queued action
// does nothing if the shell has been cleared by then.
std::atomic<ActionShell*> installedShell{nullptr};

template <typename Action> void onWindowThread(Action action) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        if (ActionShell* shell = installedShell.load())
            action(*shell);
        return;
    }
    // The queued copy of the action holds its own string, so the caller's reference may end first.
    QMetaObject::invokeMethod(
        application,
        [action] {
            if (ActionShell* shell = installedShell.load())
                action(*shell);
        },
        Qt::QueuedConnection);
}

} // namespace

void setActionShell(ActionShell* shell) {
    installedShell = shell;
}

void openUrl(const QString& url) {
    onWindowThread([url](ActionShell& shell) { shell.openUrl(url); });
}

void showActionMessage(const QString& text) {
    onWindowThread([text](ActionShell& shell) { shell.showMessage(text); });
}

} // namespace tallux
