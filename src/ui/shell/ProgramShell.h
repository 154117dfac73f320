// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The application object's view of the user interface (AppShell), on Qt
// Widgets: it creates and destroys the windows, opens the stores, starts and
// stops the engine and installs the windows' sides of the engine (EngineUi,
// CallUi, ActionShell) and of the command line (CommandTarget). Window
// thread only.
#include "app/AppShell.h"

#include <functional>
#include <memory>

namespace tallux {

class AddressWatcher;
class CallWindows;
class CommandActions;
class DesktopActions;
class EngineEventTarget;
class EngineWindows;
class HeadsetButtons;
class PowerEvents;
class SessionEvents;
struct Desktop;

class ProgramShell final : public AppShell {
public:
    ProgramShell();
    ~ProgramShell() override;

    bool askYesNo(const QString& text, bool noIsDefault) override;
    void showError(const QString& text) override;
    void showNotice(const QString& text) override;
    bool createMainWindow() override;
    void showMainWindow() override;
    void raiseMainWindow() override;
    void destroyMainWindow() override;
    void startEngine() override;
    void stopEngine() override;
    bool engineRunning() const override;
    void startAccounts() override;
    void handleCommandLine(const QString& text) override;

    // The exit order, run when the user closes the main window or the engine
    // gives up.
    void setCloseHandler(std::function<void()> handler);
    // The program starts again (after the exit order).
    void setRestartHandler(std::function<void()> handler);

private:
    void openDataStores();
    void finishDesktop();

    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<EngineWindows> m_engineWindows;
    std::unique_ptr<CallWindows> m_callWindows;
    std::unique_ptr<DesktopActions> m_actions;
    std::unique_ptr<CommandActions> m_commands;
    std::unique_ptr<HeadsetButtons> m_headsetButtons;
    std::unique_ptr<EngineEventTarget> m_events;
    std::unique_ptr<AddressWatcher> m_addresses;
    PowerEvents* m_power = nullptr;
    bool m_storesOpen = false;
    bool m_desktopFinished = false;
    SessionEvents* m_session = nullptr;
};

} // namespace tallux
