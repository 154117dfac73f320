// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The real engine on 127.0.0.1 with recording fakes for the windows.
#include "app/SettingsStore.h"
#include "sip/Engine.h"
#include "sip/EngineEvents.h"
#include "sip/EngineUi.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tallux::testing {

// Runs the engine against a temporary folder and a UI object that notes the calls it gets instead
// of opening windows. SetUp resets the shared settings, registers that object and creates the
// event target; the test then adjusts the settings and starts the engine itself. Afterwards it
// reads the recorded lists and counters. TearDown stops the engine before it takes away what the
// engine reports to.
struct Status {
    QString text;
    int icon = 0;
};

class RecordingUi : public EngineUi {
public:
    std::vector<Status> statuses;
    QStringList titles;
    QStringList userNamePanes;
    QStringList balloons;
    QStringList errors;
    QStringList errorDetails; // beside each error
    QStringList pendingDials;
    int accountDialogs = 0;
    std::vector<ServerCertificate> certificates; // dialogs opened
    int trayUpdates = 0;
    int exitRequests = 0;
    int updateChecks = 0;
    int presenceSubscriptions = 0; // subscribed minus unsubscribed
    bool idleTimerRunning = false;
    bool onScreen = true;
    bool retry = false;

    void showStatus(const QString& text, int icon) override { statuses.push_back({text, icon}); }
    void setTitle(const QString& title) override { titles << title; }
    void setUserNamePane(const QString& userName) override { userNamePanes << userName; }
    void updateTrayAndCallLogTab() override { ++trayUpdates; }
    void showTrayBalloon(const QString&, const QString& text, bool) override { balloons << text; }
    bool mainWindowOnScreen() const override { return onScreen; }
    void openAccountDialog(bool) override { ++accountDialogs; }
    void showServerCertificate(const ServerCertificate& certificate) override {
        certificates.push_back(certificate);
    }
    bool askRetry(const QString&) override { return retry; }
    void exitProgram() override { ++exitRequests; }
    // Both lists grow together, so the text and the detail of one box share an index.
    void showErrorBox(const QString& text, const QString& detail) override {
        errors << text;
        errorDetails << detail;
    }
    void setIdleTimerRunning(bool running) override { idleTimerRunning = running; }
    void dialPendingTarget(const QString& target) override { pendingDials << target; }
    // The counter is a balance: subscribe, unsubscribe, subscribe leaves 1, and a negative value
    // means more unsubscribing than subscribing.
    void subscribeAllPresence() override { ++presenceSubscriptions; }
    void autoCheckForUpdates() override { ++updateChecks; }
    void unsubscribeAllPresence() override { --presenceSubscriptions; }

    // Before the first status this gives an empty text and icon 0, since back() on an empty vector
    // is undefined.
    Status last() const { return statuses.empty() ? Status{} : statuses.back(); }
};

class EngineTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    RecordingUi ui;
    std::unique_ptr<EngineEventTarget> target;

    void SetUp() override {
        // Set before the engine starts, because ALSA reads the variable when it loads its
        // configuration.
        qputenv("ALSA_CONFIG_PATH", TALLUX_ALSA_CONFIG);
        SettingsStore& store = settingsStore();
        // The store is shared by the whole process, so values left by an earlier test are wiped
        // first; the paths below must follow, or this assignment would erase them.
        store = SettingsStore();
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        store.logFilePath = folder.filePath(QStringLiteral("tallux_log.txt"));
        store.audioCodecs = QStringLiteral("PCMA/8000/1 PCMU/8000/1");
        store.accountId = 1;
        setEngineUi(&ui);
        target = std::make_unique<EngineEventTarget>();
    }
    void TearDown() override {
        // The order matters: once the engine has stopped, the events still queued are delivered
        // while the target and the UI exist, and only then are both taken away.
        stopEngine();
        QCoreApplication::sendPostedEvents();
        target.reset();
        setEngineUi(nullptr);
    }

    // An account on the given registrar (empty: no registration) and domain.
    static AccountRecord account(const QString& server, const QString& domain) {
        AccountRecord a;
        a.server = server;
        a.domain = domain;
        a.username = QStringLiteral("alice");
        a.password = QStringLiteral("s3cret");
        a.hasCredentials = true;
        a.transport = QStringLiteral("udp");
        return a;
    }
};

inline QString local(int port) {
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

} // namespace tallux::testing
