// SPDX-License-Identifier: GPL-2.0-or-later
// The tallux executable: the application object on Qt Widgets.
#include "app/Application.h"
#include "app/CrashReports.h"
#include "app/Events.h"
#include "app/SettingsStore.h"
#include "platform/StartWarmUp.h"
#include "sip/EngineState.h"
#include "ui/shell/ProgramShell.h"

#include <QApplication>

#include <pjsua-lib/pjsua.h>

#include <cstdio>
#include <exception>

namespace {

tallux::ProgramShell* g_shell = nullptr;
tallux::Application* g_app = nullptr;

void showFatal(const char* what) {
    const QString text = QString::fromLocal8Bit(what);
    if (g_shell)
        g_shell->showError(text);
    else
        std::fprintf(stderr, "%s\n", what);
}

// Shown, then the exit order runs (the engine's thread must be joined before
// the process ends), and the process ends with status 1.
void endAfterException(const char* what) {
    showFatal(what);
    if (g_app)
        g_app->endAfterError();
}

// An exception that escapes an event handler ends the event loop with status 1
// after the user has seen it.
class TalluxApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            endAfterException(e.what());
        } catch (...) {
            endAfterException("Unknown error");
        }
        exit(1);
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    // Without a display (a remote shell, a service) a second start must still
    // reach the running copy, so the program runs on the offscreen platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("tallux: no display found; running on Qt's offscreen platform\n", stderr);
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A Wayland session gets native windows (X11 through Xwayland where Qt's
    // Wayland plugin is not installed); the desktop may say otherwise with
    // QT_QPA_PLATFORM.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    tallux::StartWarmUp warmUp;
    TalluxApplication application(argc, argv);
    const tallux::StartWarmUp::Helpers warmUpHelpers = warmUp.applicationCreated();
    application.setApplicationName(QStringLiteral("TALLUX"));
    application.setApplicationVersion(QStringLiteral(TALLUX_VERSION));
    application.setQuitOnLastWindowClosed(false);

    // A crash report tells whether the engine ran and the stack's state.
    tallux::setCrashEngineProbe(&tallux::engineStarted, [] { return int(pjsua_get_state()); });
    tallux::ProgramShell shell;
    g_shell = &shell;
    tallux::Application app(shell, tallux::settingsStore());
    g_app = &app;
    shell.setCloseHandler([&app] { app.shutdown(); });
    shell.setRestartHandler(
        [&app] { QCoreApplication::postEvent(&app, new tallux::RestartEvent); });
    int status = 1;
    try {
        status = app.run(application.arguments().mid(1), tallux::StoreEnvironment::fromSystem());
    } catch (const std::exception& e) {
        endAfterException(e.what());
    } catch (...) {
        endAfterException("Unknown error");
    }
    g_app = nullptr;
    g_shell = nullptr;
    return status;
}
