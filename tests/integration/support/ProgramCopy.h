// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One copy of the real executable in a portable folder of its own (with the
// sound files that sit beside the build's executable), started on the
// offscreen platform with its own user folders and a sound server of its own.
#include "../unit/QtPrinters.h"
#include "support/SoundServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace tallux::testing {

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString iniText(const QString& path) {
    const QByteArray bytes = readFile(path);
    if (bytes.size() < 2)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

template <typename Condition> bool waitFor(Condition condition, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// One copy of the executable in a folder of its own, with its own user folders.
class Copy {
public:
    // `settings`: more [Settings] lines and further sections, CRLF-separated.
    explicit Copy(QTemporaryDir& root, const QString& name, const QString& settings = {})
        : dir(root.filePath(name)), exe(dir + QStringLiteral("/tallux")),
          ini(dir + QStringLiteral("/tallux.ini")), log(dir + QStringLiteral("/commands.log")),
          home(root.filePath(QStringLiteral("home"))) {
        QDir().mkpath(dir);
        QDir().mkpath(home + QStringLiteral("/runtime"));
        QFile::setPermissions(home + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::copy(QStringLiteral(TALLUX_EXE), exe);
        const QDir build = QFileInfo(QStringLiteral(TALLUX_EXE)).dir();
        for (const QString& wav : build.entryList({QStringLiteral("*.wav")}, QDir::Files))
            QFile::copy(build.filePath(wav), dir + u'/' + wav);
        // No update check: it would save the settings at start.
        QFile file(ini);
        file.open(QIODevice::WriteOnly);
        const QString text =
            QStringLiteral("[Settings]\r\naccountId=0\r\nupdatesInterval=never\r\n") + settings;
        file.write(QByteArray("\xFF\xFE", 2) +
                   QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    }
    ~Copy() {
        for (auto& process : m_owners) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // `answers` scripts the questions; `variables` then add to (or, with a
    // null value, remove from) the environment.
    QProcessEnvironment environment(const QString& answers = {}) const {
        QProcessEnvironment env = sound.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("TALLUX_TEST_ANSWERS"), answers);
        env.insert(QStringLiteral("TALLUX_TEST_COMMAND_LOG"), log);
        for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        return env;
    }

    // Starts a copy that stays running; its standard error is kept when
    // `keepErrors` (read it with readAllStandardError), else passed on.
    QProcess* launch(const QStringList& arguments = {}, bool keepErrors = false) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        if (!keepErrors)
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(exe, arguments);
        EXPECT_TRUE(process->waitForStarted());
        m_owners.push_back(std::move(process));
        return m_owners.back().get();
    }

    // Starts the owner and waits until it listens for a second start.
    QProcess* startOwner(const QStringList& arguments = {}, bool keepErrors = false) {
        const int before = sockets();
        QProcess* process = launch(arguments, keepErrors);
        EXPECT_TRUE(waitFor([&] { return sockets() > before; })) << "owner never listened";
        return process;
    }

    struct Result {
        int exitCode = -1;
        QString errors;
    };
    // A second start that must end by itself.
    Result run(const QStringList& arguments, const QString& answers = {}) const {
        QProcess process;
        process.setProcessEnvironment(environment(answers));
        process.start(exe, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << arguments.join(u' ').toStdString();
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QStringList records() const {
        return QString::fromUtf8(readFile(log)).split(u'\n', Qt::SkipEmptyParts);
    }
    int sockets() const {
        return int(QDir(home + QStringLiteral("/runtime"))
                       .entryList({QStringLiteral("tallux-*.sock")}, QDir::System)
                       .size());
    }

    const QString dir, exe, ini, log, home;
    QMap<QString, QString> variables;
    // The copy's desktop sound (sinks "speakers" and "ringer", source "mic").
    SoundServer sound;

private:
    std::vector<std::unique_ptr<QProcess>> m_owners;
};

} // namespace tallux::testing
