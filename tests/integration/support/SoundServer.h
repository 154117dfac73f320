// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A PulseAudio daemon of the test's own, so that device names, hot-plug and
// "did it really play on that sink" run the real code paths:
//   sink "speakers" (description "Speakers", 2 channels, the default),
//   sink "ringer" ("Ringer", 1 channel), source "mic" ("Microphone", 1 channel),
// on a socket in a temporary folder.
//
// How it runs here: HOME and XDG_RUNTIME_DIR point into that folder, so it
// never reads or writes a user's setup; -n loads no default script, only the
// modules named; the socket lets clients in without a cookie
// (auth-anonymous=1). As root the daemon warns that it is not meant for root
// and runs on all the same: --system=false keeps it a per-user daemon, and
// --realtime=no --high-priority=no keep it from asking for scheduling it
// would not get. No pid file, no shared memory (nothing else to meet).
//
// useInThisProcess() points this process's libpulse at it (PULSE_SERVER, and
// PULSE_COOKIE into the folder so that a client writes no cookie into the
// real home); environment() does the same for a child process.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tallux::testing {

class SoundServer {
public:
    SoundServer() {
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                         QFileDevice::WriteOwner |
                                                                         QFileDevice::ExeOwner);
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setWorkingDirectory(m_dir.path());
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.setStandardOutputFile(m_dir.filePath(QStringLiteral("daemon.log")));
        m_daemon.start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
             QStringLiteral("--system=false"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
             QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
             QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socketPath(),
             QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=speakers channels=2 "
                            "sink_properties=device.description=Speakers"),
             QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=ringer channels=1 "
                            "sink_properties=device.description=Ringer"),
             QStringLiteral("-L"),
             QStringLiteral("module-null-source source_name=mic channels=1 "
                            "description=Microphone")});
        if (!m_daemon.waitForStarted(5000))
            return;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && m_daemon.state() == QProcess::Running) {
            if (QFile::exists(socketPath()) && pactl({QStringLiteral("info")})) {
                m_started = true;
                break;
            }
            QThread::msleep(50);
        }
        // The defaults as the desktop would have them, whatever order the
        // modules came up in.
        if (m_started)
            m_started = pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")}) &&
                        pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")});
    }
    ~SoundServer() {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool started() const { return m_started; }
    QString address() const { return QStringLiteral("unix:") + socketPath(); }
    QString log() const {
        QFile file(m_dir.filePath(QStringLiteral("daemon.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), address());
        env.insert(QStringLiteral("PULSE_COOKIE"), cookiePath());
        return env;
    }
    void useInThisProcess() const {
        qputenv("PULSE_SERVER", address().toUtf8());
        qputenv("PULSE_COOKIE", cookiePath().toUtf8());
    }

    // pactl's output, or nothing when it failed.
    std::optional<QString> pactl(const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral("pactl"), arguments);
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // A null sink or source more (descriptions may hold spaces); its module number, or -1.
    int loadNullSink(const QString& name, const QString& description, int channels = 2) const {
        return loadModule(
            QStringLiteral("module-null-sink"),
            {QStringLiteral("sink_name=") + name, QStringLiteral("channels=%1").arg(channels),
             QStringLiteral("sink_properties='device.description=\"%1\"'").arg(description)});
    }
    int loadNullSource(const QString& name, const QString& description) const {
        return loadModule(QStringLiteral("module-null-source"),
                          {QStringLiteral("source_name=") + name,
                           QStringLiteral("description=\"%1\"").arg(description)});
    }
    int loadModule(const QString& module, const QStringList& arguments) const {
        const std::optional<QString> out =
            pactl(QStringList{QStringLiteral("load-module"), module} + arguments);
        bool ok = false;
        const int index = out ? out->trimmed().toInt(&ok) : -1;
        return ok ? index : -1;
    }
    bool unloadModule(int module) const {
        return pactl({QStringLiteral("unload-module"), QString::number(module)}).has_value();
    }

    // The sinks that play a stream, and the sources that record one, by name.
    QStringList sinksInUse() const {
        return devicesInUse(QStringLiteral("sinks"), QStringLiteral("sink-inputs"));
    }
    QStringList sourcesInUse() const {
        return devicesInUse(QStringLiteral("sources"), QStringLiteral("source-outputs"));
    }

    // A source's volume in percent as the server reports it (first channel).
    std::optional<int> sourceVolume(const QString& source) const {
        return percentOf(pactl({QStringLiteral("get-source-volume"), source}));
    }
    std::optional<int> sinkVolume(const QString& sink) const {
        return percentOf(pactl({QStringLiteral("get-sink-volume"), sink}));
    }

    // What a source carries while the returned recording runs, as 16-bit
    // mono 8 kHz samples. A null sink that was idle renders two seconds
    // ahead and starts a new stream only after that block (it does not
    // rewind when a stream asks for less latency), so its monitor may start
    // late: record for longer than that.
    class Recording {
    public:
        Recording(const QProcessEnvironment& env, const QString& source) {
            m_process.setProcessEnvironment(env);
            m_process.start(QStringLiteral("parec"),
                            {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                             QStringLiteral("--rate=8000"), QStringLiteral("--channels=1"),
                             QStringLiteral("--latency-msec=20"), QStringLiteral("-d"), source});
            m_process.waitForStarted(5000);
        }
        ~Recording() { stop(); }
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

        std::vector<int16_t> stop() {
            if (m_process.state() != QProcess::NotRunning) {
                m_process.terminate();
                m_process.waitForFinished(5000);
                m_bytes += m_process.readAllStandardOutput();
            }
            std::vector<int16_t> samples(std::size_t(m_bytes.size()) / 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = int16_t(uint8_t(m_bytes[qsizetype(2 * i)]) |
                                     (uint8_t(m_bytes[qsizetype(2 * i + 1)]) << 8));
            return samples;
        }

    private:
        QProcess m_process;
        QByteArray m_bytes;
    };
    std::unique_ptr<Recording> record(const QString& source) const {
        return std::make_unique<Recording>(environment(), source);
    }

private:
    QString socketPath() const { return m_dir.filePath(QStringLiteral("native")); }
    QString cookiePath() const { return m_dir.filePath(QStringLiteral("cookie")); }

    QStringList devicesInUse(const QString& devices, const QString& streams) const {
        // Short listings: "<index>\t<name>\t..." and "<index>\t<device index>\t...".
        QMap<QString, QString> names;
        for (const QString& line : pactl({QStringLiteral("list"), QStringLiteral("short"), devices})
                                       .value_or(QString())
                                       .split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() > 1)
                names.insert(fields[0], fields[1]);
        }
        QStringList result;
        for (const QString& line : pactl({QStringLiteral("list"), QStringLiteral("short"), streams})
                                       .value_or(QString())
                                       .split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() > 1)
                result << names.value(fields[1], fields[1]);
        }
        return result;
    }
    static std::optional<int> percentOf(const std::optional<QString>& out) {
        if (!out)
            return std::nullopt;
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("(\\d+)%")).match(*out);
        if (!match.hasMatch())
            return std::nullopt;
        return match.captured(1).toInt();
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tallux-sound-XXXXXX")};
    QProcess m_daemon;
    bool m_started = false;
};

// Root mean square of the samples (0 for none).
inline double rms(const std::vector<int16_t>& samples) {
    if (samples.empty())
        return 0;
    double sum = 0;
    for (const int16_t s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

} // namespace tallux::testing
