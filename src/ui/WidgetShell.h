#pragma once
#include "app/AppShell.h"
#include "ui/CommandProcessor.h"

#include <QPointer>

#include <functional>

namespace tallux {

class MainWindow;

// The application object's view of the user interface, on Qt Widgets.
class WidgetShell : public AppShell {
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

    // Called when the user closes the main window.
    std::function<void()> onCloseRequested;

private:
    QPointer<MainWindow> m_window;
    CommandProcessor m_commands;
};

} // namespace tallux
