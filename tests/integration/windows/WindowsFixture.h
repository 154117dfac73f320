// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's windows on the real engine, wired as the program wires them
// (ProgramShell: the main window, the call window, the engine's hooks, the
// call log), on the local account at 127.0.0.1:5060. Tests find the windows
// as a person sees them and click their buttons; sipp and pjsua peers are the
// other side.
#include "support/EventLoop.h"
#include "support/PjsuaPeer.h"
#include "support/SippPeer.h"
#include "support/SoundServer.h"

#include "../../unit/QtPrinters.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/CallOperations.h"
#include "sip/CallTabs.h"
#include "sip/EngineState.h"
#include "ui/calls/CallHistoryView.h"
#include "ui/calls/CallWindow.h"
#include "ui/calls/IncomingCallWindow.h"
#include "ui/calls/TransferDialog.h"
#include "ui/shell/ProgramShell.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>

namespace tallux::testing {

// sipp calling the program as user@example.org from 127.0.0.1.
inline QMap<QString, QString> caller(const QString& user, const QString& code = {}) {
    QString name = user;
    name[0] = name[0].toUpper();
    return {{QStringLiteral("user"), user},
            {QStringLiteral("name"), name},
            {QStringLiteral("called"), QStringLiteral("alice")},
            {QStringLiteral("code"), code},
            {QStringLiteral("headers"), {}},
            {QStringLiteral("talk"), QStringLiteral("300")}};
}

// sipp answers, takes a REFER (202) and waits for the BYE.
inline QMap<QString, QString> acceptsRefer() {
    return {{QStringLiteral("middle"), QStringLiteral(R"(  <recv request="REFER"/>
  <send>
    <![CDATA[
      SIP/2.0 202 Accepted
      [last_Via:]
      [last_From:]
      [last_To:]
      [last_Call-ID:]
      [last_CSeq:]
      Content-Length: 0

    ]]>
  </send>
)")}};
}

inline QStringList toProgram() {
    return {QStringLiteral("127.0.0.1:5060")};
}

class WindowsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<ProgramShell> shell;
    // Calls play and record through a sound server of the test's own, as on a
    // desktop (without devices the program refuses to place calls).
    std::unique_ptr<SoundServer> sound;
    // pjsua peers of the test; their logs are shown when it fails.
    std::vector<std::unique_ptr<PjsuaPeer>> peers;

    void SetUp() override {
        qputenv("ALSA_CONFIG_PATH", TALLUX_ALSA_CONFIG);
        sound = std::make_unique<SoundServer>();
        ASSERT_TRUE(sound->started()) << sound->log().toStdString();
        sound->useInThisProcess();
        qputenv("TALLUX_TEST_ANSWERS", ""); // boxes go to standard error, nothing waits
        SettingsStore& store = settingsStore();
        store = SettingsStore();
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        store.logFilePath = folder.filePath(QStringLiteral("tallux_log.txt"));
        store.dataDir = folder.path() + u'/';
        store.audioCodecs = QStringLiteral("PCMA/8000/1 PCMU/8000/1");
        store.accountId = 0;
        store.sourcePort = 5060;
        store.localDTMF = false;
        store.updatesInterval = QStringLiteral("never");
        store.bringToFrontOnIncoming = false;
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& peer : peers)
                std::cerr << peer->report() << '\n';
        if (shell) {
            if (engineStarted)
                pjsua_call_hangup_all();
            processFor(200);
            shell->stopEngine();
            shell->destroyMainWindow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            shell.reset();
        }
        sound.reset();
        peers.clear();
        qunsetenv("PULSE_SERVER");
        qunsetenv("PULSE_COOKIE");
    }

    // The program as it starts: the main window on screen, the engine up.
    void startProgram() {
        shell = std::make_unique<ProgramShell>();
        ASSERT_TRUE(shell->createMainWindow());
        shell->showMainWindow();
        shell->startEngine();
        ASSERT_TRUE(engineStarted.load());
        ASSERT_NE(mainWindow(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow()));
    }

    template <typename T = QWidget> static std::vector<T*> topLevels(const QString& name) {
        std::vector<T*> found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == name)
                if (T* typed = qobject_cast<T*>(widget))
                    found.push_back(typed);
        return found;
    }
    static QWidget* mainWindow() {
        const auto found = topLevels(QStringLiteral("TALLUX"));
        return found.empty() ? nullptr : found.front();
    }
    static CallWindow* callWindow() {
        const auto found = topLevels<CallWindow>(QStringLiteral("callWindow"));
        return found.empty() ? nullptr : found.front();
    }
    // The incoming-call windows open, oldest call first.
    static std::vector<IncomingCallWindow*> incomingWindows() {
        auto found = topLevels<IncomingCallWindow>(QStringLiteral("incomingCall"));
        std::sort(found.begin(), found.end(),
                  [](auto* a, auto* b) { return a->callId() < b->callId(); });
        return found;
    }
    static TransferDialog* transferDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TransferDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    static QPushButton* button(QWidget* window, const char* name) {
        return window ? window->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
    // A person clicks the button: it must be there and showing. The buttons
    // follow the calls once the event loop runs; a person waits for that too.
    static void click(QWidget* window, const char* name) {
        processUntil(
            [&] {
                QPushButton* shown = button(window, name);
                return shown && shown->isVisible();
            },
            5000);
        QPushButton* target = button(window, name);
        ASSERT_NE(target, nullptr) << name;
        ASSERT_TRUE(target->isVisible()) << name;
        QTest::mouseClick(target, Qt::LeftButton);
    }
    static void clickTab(int index) {
        QTabBar* tabs = callWindow()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    // The open menu of the call window with this name.
    static QMenu* openMenu(const char* name) {
        QMenu* found = nullptr;
        processUntil(
            [&] {
                found = callWindow()->findChild<QMenu*>(QString::fromLatin1(name));
                return found && found->isVisible();
            },
            3000);
        return found;
    }
    // Clicks the menu's item with this text (a submenu opens).
    static void clickItem(QMenu* menu, const QString& text) {
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        FAIL() << "no item " << text.toStdString();
    }

    static QString historyText() {
        return callWindow() ? callWindow()->history()->document()->toPlainText() : QString();
    }
    static QStringList tabTexts() {
        QStringList texts;
        if (CallWindow* window = callWindow())
            for (int i = 0; i < window->tabBar()->count(); ++i)
                texts << window->tabBar()->tabText(i);
        return texts;
    }
    static bool callIs(int callId, int state, int media = -1) {
        pjsua_call_info info;
        return callId >= 0 && pjsua_call_get_info(callId, &info) == PJ_SUCCESS &&
               info.state == state && (media < 0 || int(info.media_status) == media);
    }
    static int callCount() { return engineStarted ? int(pjsua_call_get_count()) : 0; }
    // Waits for sipp to end while the windows go on.
    static bool finished(SippPeer& peer, int timeoutMs = 20000) {
        processUntil([&] { return !peer.running(); }, timeoutMs);
        return peer.succeeded(1000);
    }
};

} // namespace tallux::testing
