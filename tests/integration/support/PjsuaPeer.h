// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The pjsua console application as a peer on 127.0.0.1: it answers every call,
// and the test types console commands on its stdin.
#include "support/Ports.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <string>

namespace tallux::testing {

class PjsuaPeer {
public:
    // Listens on UDP 127.0.0.1:port, answers with 200 and keeps each call at
    // most a minute; `extra` adds media options such as --play-file.
    explicit PjsuaPeer(int port, const QStringList& extra = {}) : m_port(port) {
        // The console line by line, so that the test sees events as they
        // happen; pjsua writes its log file in blocks.
        m_process.setProgram(QStringLiteral("stdbuf"));
        m_process.setArguments(
            QStringList{
                QStringLiteral("-oL"), QStringLiteral(TALLUX_PJSUA_PEER),
                QStringLiteral("--null-audio"), QStringLiteral("--local-port=%1").arg(port),
                QStringLiteral("--ip-addr=127.0.0.1"), QStringLiteral("--bound-addr=127.0.0.1"),
                // Apart from the other peers' and the program's media ports.
                QStringLiteral("--rtp-port=%1").arg(20000 + (port % 1000) * 10),
                QStringLiteral("--no-tcp"), QStringLiteral("--auto-answer=200"),
                QStringLiteral("--max-calls=4"), QStringLiteral("--duration=60"),
                QStringLiteral("--no-color"), QStringLiteral("--log-level=5"),
                QStringLiteral("--app-log-level=4"), QStringLiteral("--log-file=") + logPath()} +
            extra);
        m_process.setWorkingDirectory(m_dir.path());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("console.txt")));
        m_process.start();
        m_process.waitForStarted();
        waitUntilListening();
    }
    ~PjsuaPeer() {
        if (!quit(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    PjsuaPeer(const PjsuaPeer&) = delete;
    PjsuaPeer& operator=(const PjsuaPeer&) = delete;

    QString uri(const QString& user) const {
        return user + QStringLiteral("@127.0.0.1:%1").arg(m_port);
    }
    // One console command, e.g. "h" hangs up.
    void type(const QString& command) {
        m_process.write(command.toLatin1() + '\n');
        m_process.waitForBytesWritten(1000);
    }
    // Ends pjsua the polite way: its log and recording are complete after it.
    bool quit(int timeoutMs = 5000) {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        type(QStringLiteral("q"));
        return m_process.waitForFinished(timeoutMs);
    }

    // Every message and media event (level 5); complete after quit().
    QString log() const { return read(logPath()); }
    // The console (level 4) as it happens.
    QString console() const { return read(m_dir.filePath(QStringLiteral("console.txt"))); }
    // The RFC 2833 digits it received so far, in order.
    QString receivedDigits() const {
        static const QRegularExpression digit(
            QStringLiteral("Incoming DTMF on call \\d+: (.), using RFC2833 method"));
        QString digits;
        for (auto it = digit.globalMatch(console()); it.hasNext();)
            digits += it.next().captured(1);
        return digits;
    }
    // For a failure message: the peer's whole log.
    std::string report() {
        quit();
        return QStringLiteral("--- pjsua peer on port %1 ---\n%2")
            .arg(m_port)
            .arg(log())
            .toStdString();
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("peer.log")); }
    static QString read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // pjsua takes a moment to start; an INVITE sent before then is lost.
    void waitUntilListening() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000 && m_process.state() == QProcess::Running) {
            if (udpPortBound(m_port))
                return;
            QThread::msleep(10);
        }
    }

    int m_port;
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace tallux::testing
