// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/EngineWindows.h"

#include "ui/controls/MessageBoxes.h"
#include "ui/main/MainWindow.h"
#include "ui/main/UpdateChecker.h"
#include "ui/pages/PresenceLink.h"
#include "ui/shell/Desktop.h"
#include "ui/shell/TestSeams.h"

#include <optional>

namespace tallux {

// Passes the engine's requests on to whatever the Desktop holds at that moment: the main window,
// the shortcuts, the commands, the presence link and the update checker. The window, presence and
// updates can be absent, so each is tested at the call and the request is dropped without it. Most
// requests run at once, but the account and certificate dialogs are queued to the event loop, and
// askRetry holds its caller until there is an answer.
void EngineWindows::showStatus(const QString& text, int icon) {
    if (m_desktop.window)
        m_desktop.window->showStatus(text, icon);
}

void EngineWindows::setTitle(const QString& title) {
    if (m_desktop.window)
        m_desktop.window->setWindowTitle(title);
}

void EngineWindows::setUserNamePane(const QString& userName) {
    if (m_desktop.window)
        m_desktop.window->setUserNamePane(userName);
}

void EngineWindows::updateTrayAndCallLogTab() {
    if (m_desktop.window)
        m_desktop.window->updateTrayAndCallLogTab();
}

void EngineWindows::showTrayBalloon(const QString& title, const QString& text, bool warning) {
    if (m_desktop.window)
        m_desktop.window->showTrayBalloon(title, text, warning);
}

bool EngineWindows::mainWindowOnScreen() const {
    return m_desktop.window && m_desktop.window->isVisible() && !m_desktop.window->isMinimized();
}

// Posted: the status line that asks for it may be in the middle of an
// account change the dialog itself started.
void EngineWindows::openAccountDialog(bool focusPassword) {
    // The window is also the context object, so Qt discards the queued call if the window is
    // destroyed first, and the captured pointer is not used after that.
    if (MainWindow* window = m_desktop.window)
        QMetaObject::invokeMethod(
            window, [window, focusPassword] { window->openAccountDialog(focusPassword); },
            Qt::QueuedConnection);
}

void EngineWindows::showServerCertificate(const ServerCertificate& certificate) {
    // The certificate is captured by value because the caller's reference may be gone when the
    // queued call runs.
    if (MainWindow* window = m_desktop.window)
        QMetaObject::invokeMethod(
            window, [window, certificate] { window->openCertificateDialog(certificate); },
            Qt::QueuedConnection);
}

bool EngineWindows::askRetry(const QString& text) {
    // A scripted answer is taken before any box is made, so a test run does not wait for a click.
    if (std::optional<bool> answer = nextScriptedAnswer())
        return *answer;
    // Only Retry gives true; any other result means giving up.
    return askMessageBox(QMessageBox::Warning, text, QMessageBox::Retry | QMessageBox::Cancel,
                         QMessageBox::Retry, m_desktop.window) == QMessageBox::Retry;
}

void EngineWindows::exitProgram() {
    // Ends nothing by itself: the handler given to ProgramShell::setCloseHandler does the work,
    // and without one the call has no effect.
    if (m_desktop.onCloseRequested)
        m_desktop.onCloseRequested();
}

void EngineWindows::showErrorBox(const QString& text, const QString& detail) {
    m_desktop.showError(text, detail);
}

void EngineWindows::setIdleTimerRunning(bool running) {
    if (m_desktop.window)
        m_desktop.window->setIdleTimerRunning(running);
}

void EngineWindows::dialPendingTarget(const QString& target) {
    m_desktop.commands.dialTarget(target);
}

void EngineWindows::subscribeAllPresence() {
    if (m_desktop.presence)
        m_desktop.presence->subscribeAll();
    // Outside the test, so the shortcuts are asked even when there is no presence link, as when
    // the contacts store did not open.
    m_desktop.shortcuts.subscribeAll();
}

void EngineWindows::autoCheckForUpdates() {
    // The checker is made in ProgramShell::finishDesktop; a request before that is dropped.
    if (m_desktop.updates)
        m_desktop.updates->check().autoCheckForUpdates();
}

void EngineWindows::unsubscribeAllPresence() {
    if (m_desktop.presence)
        m_desktop.presence->unsubscribeAll();
    m_desktop.shortcuts.resetShortcutPresence();
}

} // namespace tallux
