#pragma once
// What the engine asks of the windows: the status line, the title, the tray,
// message boxes and dialogs. The main window implements it; tests record
// the calls. Every method has a harmless default. Window thread only.
#include <QString>

namespace tallux {

class EngineUi {
public:
    virtual ~EngineUi() = default;

    // First pane of the status bar, with the icon's resource number.
    virtual void showStatus(const QString& text, int icon) { (void)text, (void)icon; }
    virtual void setTitle(const QString& title) { (void)title; }
    // Second pane of the status bar.
    virtual void setUserNamePane(const QString& userName) { (void)userName; }
    // The tray icon and the call log tab follow the status and missed calls.
    virtual void updateTrayAndCallLogTab() {}
    virtual void showTrayBalloon(const QString& title, const QString& text, bool warning) {
        (void)title, (void)text, (void)warning;
    }
    // True when the main window is visible and not minimised.
    virtual bool mainWindowOnScreen() const { return false; }
    virtual void openAccountDialog(bool focusPassword) { (void)focusPassword; }
    // The "cannot start" box: true for Retry, false for Cancel.
    virtual bool askRetry(const QString& text) {
        (void)text;
        return false;
    }
    // The main window's Exit command: the normal exit order.
    virtual void exitProgram() {}
    virtual void showErrorBox(const QString& text) { (void)text; }
    // Idle detection timer, running while the engine runs.
    virtual void setIdleTimerRunning(bool running) { (void)running; }
    // Dials a number that waited for the registration.
    virtual void dialPendingTarget(const QString& target) { (void)target; }
    // Presence subscriptions of contacts and busy-lamp buttons.
    virtual void subscribeAllPresence() {}
    // The update check that runs before every start of the stack.
    virtual void autoCheckForUpdates() {}
    virtual void unsubscribeAllPresence() {}
};

// Installs the windows' side (nullptr: a silent default). Window thread only.
void setEngineUi(EngineUi* ui);
EngineUi& engineUi();

} // namespace tallux
