// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A sipp process on 127.0.0.1 running one scenario of tests/integration/scenarios.
#include "support/Ports.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace tallux::testing {

class SippPeer {
public:
    // Starts `sipp -sf <scenario>` listening on 127.0.0.1:port for one call.
    // Each "{{name}}" of the scenario is replaced by its value first.
    SippPeer(const QString& scenario, int port, const QStringList& extra = {},
             const QMap<QString, QString>& values = {})
        : m_log(m_dir.filePath(QStringLiteral("messages.log"))) {
        QFile source(QStringLiteral(TALLUX_SCENARIOS "/") + scenario);
        source.open(QIODevice::ReadOnly);
        QString text = QString::fromUtf8(source.readAll());
        for (auto it = values.begin(); it != values.end(); ++it)
            text.replace(QStringLiteral("{{") + it.key() + QStringLiteral("}}"), it.value());
        const QString path = m_dir.filePath(scenario);
        QFile copy(path);
        copy.open(QIODevice::WriteOnly);
        copy.write(text.toUtf8());
        copy.close();
        m_process.setProgram(QStringLiteral("sipp"));
        m_process.setArguments(
            QStringList{QStringLiteral("-sf"), path, QStringLiteral("-i"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                        QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-nostdin"),
                        QStringLiteral("-trace_msg"), QStringLiteral("-message_file"), m_log,
                        QStringLiteral("-timeout"), QStringLiteral("20s"),
                        QStringLiteral("-timeout_error")} +
            extra);
        m_process.setWorkingDirectory(m_dir.path());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        m_process.waitForStarted();
        waitUntilListening(port);
    }
    ~SippPeer() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Waits for the scenario to end; true when sipp counted the call as successful.
    bool succeeded(int timeoutMs = 25000) {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
            return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QString output() {
        return QStringLiteral("sipp exit code %1\n").arg(m_process.exitCode()) +
               QString::fromLocal8Bit(m_process.readAll());
    }
    // Every message sipp sent and received so far.
    QString messages() const {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    // sipp needs a moment before it listens; a request sent before then is
    // lost. The port is looked up in the kernel's socket table: binding it to
    // probe could take it from under sipp, which then fails to start.
    void waitUntilListening(int port) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000 && m_process.state() == QProcess::Running) {
            if (udpPortBound(port))
                return;
            QThread::msleep(10);
        }
    }

    QTemporaryDir m_dir;
    QString m_log;
    QProcess m_process;
};

} // namespace tallux::testing
