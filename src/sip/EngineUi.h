// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the engine asks of the windows: the status line, the title, the tray,
// message boxes and dialogs. The main window implements it; tests record
// the calls. The windows implement every method; before they exist a silent
// stand-in answers. Window thread only.
#include "sip/ServerCertificate.h"

#include <QString>

namespace tallux {

class EngineUi {
public:
    virtual ~EngineUi() = default;

    // First pane of the status bar, with the icon's resource number.
    virtual void showStatus(const QString& text, int icon) = 0;
    virtual void setTitle(const QString& title) = 0;
    // Second pane of the status bar.
    virtual void setUserNamePane(const QString& userName) = 0;
    // The tray icon and the call log tab follow the status and missed calls.
    virtual void updateTrayAndCallLogTab() = 0;
    virtual void showTrayBalloon(const QString& title, const QString& text, bool warning) = 0;
    // True when the main window is visible and not minimised.
    virtual bool mainWindowOnScreen() const = 0;
    virtual void openAccountDialog(bool focusPassword) = 0;
    // The dialog of a server certificate the engine refused; it can pin it.
    virtual void showServerCertificate(const ServerCertificate& certificate) = 0;
    // The "cannot start" box: true for Retry, false for Cancel.
    virtual bool askRetry(const QString& text) = 0;
    // The main window's Exit command: the normal exit order.
    virtual void exitProgram() = 0;
    // An error box; `detail`, when given, behind its "Show Details..." button.
    virtual void showErrorBox(const QString& text, const QString& detail = {}) = 0;
    // Idle detection timer, running while the engine runs.
    virtual void setIdleTimerRunning(bool running) = 0;
    // Dials a number that waited for the registration.
    virtual void dialPendingTarget(const QString& target) = 0;
    // Presence subscriptions of contacts and busy-lamp buttons.
    virtual void subscribeAllPresence() = 0;
    // The update check that runs before every start of the stack.
    virtual void autoCheckForUpdates() = 0;
    virtual void unsubscribeAllPresence() = 0;
};

// Installs the windows' side (nullptr: the silent stand-in). Window thread only.
void setEngineUi(EngineUi* ui);
EngineUi& engineUi();

} // namespace tallux
