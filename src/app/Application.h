// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The process entry: decides whether this process is a maintenance run, a
// messenger that hands its command line to the running copy, or the owner of
// the main window and the engine; and tears the owner down in a fixed order.
// Window thread only.
#include "platform/InstanceChannel.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace tallux {

class AppShell;
class SettingsStore;
struct StoreEnvironment;

// Hand-over tags of a second start. Both are answered as soon as the command
// is taken and run after the answer, so that a box it shows never holds the
// sender.
inline constexpr std::uint32_t kTagExecute = 1; // the second start's own command line
inline constexpr std::uint32_t kTagPost = 2;    // a command queued by other senders

class Application : public QObject {
    Q_OBJECT
public:
    Application(AppShell& shell, SettingsStore& store);
    ~Application() override;

    // The whole start sequence; returns the process exit status. For the owner
    // this runs the event loop until the main window is gone.
    int run(const QStringList& argumentsWithoutProgram, const StoreEnvironment& environment);

    // The exit order: engine, settings file, windows, event loop, which then
    // ends with `exitStatus`. Safe to call twice.
    void shutdown(int exitStatus = 0);
    // An exception escaped the start sequence or an event handler and was
    // shown: the owner still stops in the exit order; the process ends with 1.
    void endAfterError();

    // The owner's answer to a hand-over (tags and replies of the protocol).
    std::uint32_t receiveHandOver(std::uint32_t tag, const QByteArray& payload);

    const QString& commandTail() const { return m_tail; }

protected:
    bool event(QEvent* e) override;

private:
    int resetUserData(bool ask, RunningInstance* running);
    void handOver(RunningInstance& running);
    int runOwner();
    bool listenForHandOvers();
    // "/diagnostics FILE": the file, else nullopt.
    std::optional<QString> diagnosticsPath() const;
    int handOverDiagnostics(RunningInstance& running);

    AppShell& m_shell;
    SettingsStore& m_store;
    QString m_tail;
    InstanceServer m_server;
    QString m_serverProblem; // why later starts cannot hand over to this one
    bool m_ownsWindow = false;
    bool m_shutDown = false;
};

} // namespace tallux
