// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QString>

namespace tallux {

// What the application object needs from the layers above it: windows,
// message boxes, the SIP engine and the command processor. The user interface
// implements it; tests use fakes. Window thread only.
class AppShell {
public:
    virtual ~AppShell() = default;

    // A Yes/No question with the question icon; true for Yes.
    virtual bool askYesNo(const QString& text, bool noIsDefault) = 0;
    virtual void showError(const QString& text) = 0;
    // Tells the user without waiting for an answer: start-up notices must not
    // hold back the engine.
    virtual void showNotice(const QString& text) = 0;

    // Creates the main window and its hidden companions; false on failure.
    virtual bool createMainWindow() = 0;
    // Shows the main window and focuses it (not called when starting hidden).
    virtual void showMainWindow() = 0;
    virtual void raiseMainWindow() = 0;
    // The window releases its resources, the tray icon and the translation.
    virtual void destroyMainWindow() = 0;

    virtual void startEngine() = 0;
    virtual void stopEngine() = 0;
    virtual bool engineRunning() const = 0;
    // Registers the active account (or asks for one).
    virtual void startAccounts() = 0;

    // Executes a command line at once (links, remote commands, numbers).
    virtual void handleCommandLine(const QString& text) = 0;
};

} // namespace tallux
