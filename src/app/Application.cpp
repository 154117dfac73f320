// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Application.h"

#include "app/AppShell.h"
#include "app/CrashReports.h"
#include "app/CrashTrigger.h"
#include "app/Events.h"
#include "app/HttpRequest.h"
#include "app/Maintenance.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "platform/CommandTail.h"
#include "platform/CrashHandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace tallux {

namespace {

// How long the exit waits for HTTP requests it ended.
constexpr int kHttpExitWaitMs = 200;
// How long a script's "/diagnostics FILE" waits for the running copy.
constexpr int kDiagnosticsWaitMs = 30000;

// Low byte first, as textFromUtf16() reads it: "A" (0x0041) becomes the four bytes 41 00 00 00.
QByteArray utf16WithTerminator(const QString& text) {
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    bytes.append('\0').append('\0');
    return bytes;
}

// The text up to the first NUL; an odd trailing byte is ignored.
QString textFromUtf16(const QByteArray& bytes) {
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        // Without the quint8 casts a signed char such as 0xE9 would widen to a negative number and
        // set the high bits.
        const char16_t c = char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

} // namespace

Application::Application(AppShell& shell, SettingsStore& store) : m_shell(shell), m_store(store) {
    m_server.onData = [this](std::uint32_t tag, const QByteArray& payload) {
        return receiveHandOver(tag, payload);
    };
    m_server.onRaise = [this] {
        m_shell.raiseMainWindow();
    };
    m_server.onClose = [this] {
        shutdown();
    };
}

Application::~Application() = default;

int Application::run(const QStringList& argumentsWithoutProgram,
                     const StoreEnvironment& environment) {
    m_tail = tallux::commandTail(argumentsWithoutProgram);

    // Started by the crash handler of a process that crashed.
    if (const std::optional<QString> message = crashMessageFor(m_tail)) {
        m_shell.showError(*message);
        return 0;
    }

    static const QString remove = QStringLiteral("/removecorvifon");
    if (m_tail.startsWith(remove)) {
        removeUserInstallation(m_tail.mid(remove.size()).trimmed());
        return 0;
    }

    const bool reset = m_tail == u"/reset";
    if (!m_store.load(environment, reset)) {
        m_shell.showError(m_store.lastError());
        return 1;
    }
    installCrashReports(m_store);
    crashIfTestAsks(CrashMoment::Start);

    std::unique_ptr<RunningInstance> running = RunningInstance::find(m_store.exePath);

    if (reset || m_tail == u"/resetnoask")
        return resetUserData(reset, running.get());
    if (m_tail == u"/exit") {
        if (running)
            running->close();
        return 0;
    }
    if (running) {
        if (diagnosticsPath())
            return handOverDiagnostics(*running);
        if (m_tail != u"/minimized")
            handOver(*running);
        return 0;
    }
    if (m_tail == u"/answer" || m_tail == u"/hangupall")
        return 0;
    return runOwner();
}

// The running copy is told to close before the questions, so it is closed even when the user then
// answers No. Data is deleted only after two Yes answers, or without asking.
int Application::resetUserData(bool ask, RunningInstance* running) {
    if (running)
        running->close();
    if (ask) {
        if (!m_shell.askYesNo(translate(QStringLiteral(
                                  "Do you want to delete user data and program settings? This "
                                  "action cannot be undone.")),
                              true))
            return 0;
        if (!m_shell.askYesNo(translate(QStringLiteral("Are you sure you want to delete?")), false))
            return 0;
    }
    deleteUserData(m_store);
    return 0;
}

std::optional<QString> Application::diagnosticsPath() const {
    static const QString option = QStringLiteral("/diagnostics ");
    if (!m_tail.startsWith(option))
        return std::nullopt;
    QString path = m_tail.mid(option.size()).trimmed();
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

// The running copy writes the bundle (it lists the devices its stack has);
// a script waits for the file to be there.
int Application::handOverDiagnostics(RunningInstance& running) {
    const QString path = QFileInfo(*diagnosticsPath()).absoluteFilePath();
    QFile::remove(path);
    m_tail = QStringLiteral("/diagnostics ") + path;
    if (running.sendData(kTagExecute, utf16WithTerminator(m_tail)) != 0)
        return 1;
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(path)) {
        if (clock.elapsed() > kDiagnosticsWaitMs)
            return 1;
        QThread::msleep(50);
    }
    return 0;
}

void Application::handOver(RunningInstance& running) {
    if (m_tail.isEmpty()) {
        running.raise();
        return;
    }
    // A result other than 0, such as the 1 that receiveHandOver() gives while the engine is not
    // running, falls back to raising the window.
    if (running.sendData(kTagExecute, utf16WithTerminator(m_tail)) != 0)
        running.raise();
}

int Application::runOwner() {
    if (!listenForHandOvers())
        return 0;
    if (!m_shell.createMainWindow()) {
        m_shell.showError(QStringLiteral("Window creation failed. Error %1").arg(errno));
        return 1;
    }
    m_ownsWindow = true;
    if (!m_serverProblem.isEmpty())
        m_shell.showNotice(m_serverProblem);
    // The autostart entry passes "/minimized": it is no command to run.
    // A script's "/diagnostics FILE" needs no window on screen, and ends.
    const bool scripted = diagnosticsPath().has_value();
    const bool startHidden =
        (m_tail == u"/minimized" && !m_store.firstRun) || m_store.minimized || scripted;
    if (m_tail == u"/minimized")
        m_tail.clear();
    if (!startHidden)
        m_shell.showMainWindow();
    m_shell.startEngine();
    if (m_shutDown) // the engine start was cancelled: the exit order has run
        return 0;
    if (!m_tail.isEmpty()) {
        m_shell.handleCommandLine(m_tail);
        m_tail.clear();
    }
    if (scripted) {
        shutdown(0);
        return 0;
    }
    if (m_shutDown) // the command ended the program
        return 0;
    m_shell.startAccounts();
    if (m_shutDown)
        return 0;
    // What the windows, the sound and the stack loaded is in crash reports too.
    noteLoadedModules();
    crashIfTestAsks(CrashMoment::Running);
    return QCoreApplication::exec();
}

// False when another copy started at the same moment, won, and took the
// command line.
bool Application::listenForHandOvers() {
    switch (m_server.listen(m_store.exePath)) {
    case InstanceServer::ListenResult::Listening:
        return true;
    case InstanceServer::ListenResult::OwnerRunning:
        if (auto running = RunningInstance::find(m_store.exePath)) {
            if (m_tail != u"/minimized")
                handOver(*running);
            return false;
        }
        return true; // it has gone again
    case InstanceServer::ListenResult::Failed:
        // Every later start will become a copy of its own: say so, once.
        m_serverProblem =
            translate(QStringLiteral("Later starts of the program cannot reach this one (%1), so "
                                     "each of them will run separately."))
                .arg(m_server.errorString());
        // Not fatal. The text waits in m_serverProblem until runOwner() has created the window and
        // can show it.
        return true;
    }
    return true;
}

std::uint32_t Application::receiveHandOver(std::uint32_t tag, const QByteArray& payload) {
    if (!m_shell.engineRunning() || payload.isEmpty())
        return 1;
    const QString text = textFromUtf16(payload);
    switch (tag) {
    case kTagExecute:
    case kTagPost:
        // Taken now, run once the sender has its answer: a message box the
        // command opens must not hold the second start up.
        QCoreApplication::postEvent(this, new CommandLineEvent(text));
        return 0;
    default:
        return 1;
    }
}

bool Application::event(QEvent* e) {
    if (e->type() == CommandLineEvent::kType) {
        m_shell.handleCommandLine(static_cast<CommandLineEvent*>(e)->payload());
        return true;
    }
    if (e->type() == RestartEvent::kType) {
        // The exit order comes first: it stops the server and saves the settings before the new
        // process starts, which would otherwise find this copy and hand over to it.
        shutdown();
        QProcess::startDetached(m_store.exePath, {});
        return true;
    }
    return QObject::event(e);
}

void Application::shutdown(int exitStatus) {
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_server.stop();
    m_shell.stopEngine();
    // A slow server does not hold the exit (nor the restart) up.
    abortHttpRequests();
    waitForHttpRequests(kHttpExitWaitMs);
    if (!m_store.save()) {
        // A settings file that could not be read is kept as it is, and says so.
        const QString notice = m_store.takeNotice();
        m_shell.showError(
            notice.isEmpty()
                ? QStringLiteral("Failed to open file for writing %1").arg(m_store.iniFilePath)
                : notice);
    }
    if (m_ownsWindow)
        m_shell.destroyMainWindow();
    QCoreApplication::exit(exitStatus);
}

// shutdown() returns at once if it has already begun and is skipped without a window, so the
// status 1 is set again here.
void Application::endAfterError() {
    if (m_ownsWindow)
        shutdown(1);
    // Also when the error interrupted an exit order already under way.
    QCoreApplication::exit(1);
}

} // namespace tallux
