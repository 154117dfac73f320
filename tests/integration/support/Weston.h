// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Debian's weston on its headless backend: a Wayland compositor without a
// screen, for programs that run as its clients. Its socket is made in the
// runtime folder given.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace tallux::testing {

// Starts the compositor in the constructor and blocks until its socket shows up or the wait runs
// out, so a test must check started() before it launches a client. Clients need the same runtime
// folder, because a Wayland socket name is looked up there. Destruction ends the compositor, so
// the object has to outlive its clients.
class Weston {
public:
    Weston(const QString& runtimeDir, const QString& socket) : m_socket(socket) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("weston"),
                        {QStringLiteral("--backend=headless-backend.so"),
                         QStringLiteral("--socket=") + socket, QStringLiteral("--idle-time=0"),
                         QStringLiteral("--use-pixman"), QStringLiteral("--width=1280"),
                         QStringLiteral("--height=800")});
        if (!m_process.waitForStarted(5000))
            return;
        const QString path = QDir(runtimeDir).filePath(socket);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && m_process.state() == QProcess::Running) {
            // A started process need not be listening yet; the socket file is the sign that it is.
            // After 10 seconds without it m_started stays false.
            if (QFile::exists(path)) {
                m_started = true;
                return;
            }
            QThread::msleep(20);
        }
    }
    ~Weston() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    bool started() const { return m_started; }
    const QString& socket() const { return m_socket; }
    // readAll() empties the buffer, so a second call returns just the output that came in between,
    // stderr included.
    QString log() { return QString::fromLocal8Bit(m_process.readAll()); }

private:
    QString m_socket;
    QProcess m_process;
    bool m_started = false;
};

} // namespace tallux::testing
