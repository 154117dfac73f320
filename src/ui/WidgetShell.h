#pragma once
#include "app/AppShell.h"
#include "sip/ActionShell.h"
#include "sip/EngineUi.h"
#include "ui/CommandProcessor.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace tallux {

class AddressWatcher;
class EngineEventTarget;
class MainWindow;
class PowerEvents;
class UpdateChecker;

// The application object's and the engine's view of the user interface, on
// Qt Widgets.
class WidgetShell : public AppShell, public EngineUi, public ActionShell {
public:
    WidgetShell();
    ~WidgetShell() override;

    bool askYesNo(const QString& text, bool noIsDefault) override;
    void showError(const QString& text) override;
    bool createMainWindow() override;
    void showMainWindow() override;
    void raiseMainWindow() override;
    void destroyMainWindow() override;
    void startEngine() override;
    void stopEngine() override;
    bool engineRunning() const override;
    void startAccounts() override;
    void handleCommandLine(const QString& text) override;

    // EngineUi
    void showStatus(const QString& text, int icon) override;
    void setTitle(const QString& title) override;
    bool mainWindowOnScreen() const override;
    bool askRetry(const QString& text) override;
    void exitProgram() override;
    void showErrorBox(const QString& text) override;
    void autoCheckForUpdates() override;

    // ActionShell
    void openUrl(const QString& url) override;
    void showMessage(const QString& text) override;

    // Called when the user closes the main window.
    std::function<void()> onCloseRequested;

private:
    QPointer<MainWindow> m_window;
    CommandProcessor m_commands;
    std::unique_ptr<EngineEventTarget> m_events;
    std::unique_ptr<AddressWatcher> m_addresses;
    PowerEvents* m_power = nullptr;
    UpdateChecker* m_updates = nullptr;
};

} // namespace tallux
