// The tallux executable: the application object on Qt Widgets.
#include "app/CcorvifonApp.h"
#include "app/SettingsStore.h"
#include "ui/WidgetShell.h"

#include <QApplication>

#include <cstdio>
#include <exception>

namespace {

tallux::WidgetShell* g_shell = nullptr;

void showFatal(const char* what) {
    const QString text = QString::fromLocal8Bit(what);
    if (g_shell)
        g_shell->showError(text);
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
            showFatal(e.what());
        } catch (...) {
            showFatal("Unknown error");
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
    TalluxApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("TALLUX"));
    application.setApplicationVersion(QStringLiteral(TALLUX_VERSION));
    application.setQuitOnLastWindowClosed(false);

    tallux::WidgetShell shell;
    g_shell = &shell;
    try {
        tallux::CcorvifonApp app(shell, tallux::settingsStore());
        shell.onCloseRequested = [&app] {
            app.shutdown();
        };
        const int status =
            app.run(application.arguments().mid(1), tallux::StoreEnvironment::fromSystem());
        g_shell = nullptr;
        return status;
    } catch (const std::exception& e) {
        showFatal(e.what());
    } catch (...) {
        showFatal("Unknown error");
    }
    return 1;
}
