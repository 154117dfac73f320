// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Calls on the real stack: the program's side is the local account on
// 127.0.0.1:5060; the windows are a recording fake and the call log is the
// real one in the test's folder.
#include "EngineFixture.h"
#include "support/SippPeer.h"
#include "support/SoundServer.h"

#include "data/CallLog.h"
#include "data/CallLogWriter.h"
#include "devices/SoundDevice.h"
#include "sip/CallEvents.h"
#include "sip/CallOperations.h"
#include "sip/CallTabs.h"
#include "sip/CallUi.h"
#include "sip/EngineEvents.h"
#include "sip/EngineState.h"

#include <QElapsedTimer>

#include <map>

namespace tallux::testing {

// Records what the call handling asks of the windows; the call log is the
// real one. Sounds played once end at once, as without a sound device.
class RecordingCallUi : public CallUi {
public:
    CallLog* log = nullptr;
    QStringList sounds; // "play <file>" and "stop"
    std::map<int, QString> incomingWindows;
    QStringList incomingOpened;
    QStringList windows; // the other hooks, in order ("tabs", "show 1", "ring stop"...)
    int ringTones = 0;
    std::map<QString, QString> contacts;

    void callTabsChanged() override { windows << QStringLiteral("tabs"); }
    void showCallWindow(bool foreground) override {
        windows << (foreground ? QStringLiteral("show front") : QStringLiteral("show"));
    }
    void closeTransferDialog() override { windows << QStringLiteral("close transfer"); }
    void playSound(const QString& file, bool once) override {
        sounds << QStringLiteral("play ") + file;
        if (once)
            postEngineEvent(new PlaybackDoneEvent);
    }
    void stopSound() override { sounds << QStringLiteral("stop"); }
    void openIncomingWindow(int callId, const QString& name, const QString&, bool) override {
        incomingWindows[callId] = name;
        incomingOpened << name;
    }
    void closeIncomingWindow(int callId) override { incomingWindows.erase(callId); }
    int incomingWindowCount() const override { return int(incomingWindows.size()); }
    void startRingTone(const QString&) override { ++ringTones; }
    void stopRingTone() override { windows << QStringLiteral("ring stop"); }
    void setHeadsetRing(bool on) override { windows << QStringLiteral("headset ring %1").arg(on); }
    void setHeadsetIndicators(bool ringing, bool inCall) override {
        windows << QStringLiteral("headset ring %1 off-hook %2").arg(ringing).arg(inCall);
    }
    bool startRecording(int callId) override {
        windows << QStringLiteral("record %1").arg(callId);
        return true;
    }
    void stopRecording(CallData& call) override {
        windows << QStringLiteral("stop recording %1").arg(call.callId);
    }
    void setMissedCallMark() override { windows << QStringLiteral("missed"); }
    // "messages waiting 1 2/0": waiting, then the new and old voice messages.
    void setMessageSummary(const MessageSummary& summary) override {
        QString line = QStringLiteral("messages waiting %1").arg(summary.waiting);
        if (summary.voice)
            line +=
                QStringLiteral(" %1/%2").arg(summary.voice->newCount).arg(summary.voice->oldCount);
        windows << line;
    }
    void switchToDialPad() override { windows << QStringLiteral("dial pad"); }
    void refreshDialPad() override { windows << QStringLiteral("refresh dial pad"); }
    void bringMainWindowForward() override { windows << QStringLiteral("main window forward"); }
    bool mainWindowIsForeground() const override { return true; }
    void applyAudioLevels() override { windows << QStringLiteral("levels"); }
    void startLevelMeters() override { windows << QStringLiteral("meters"); }
    void openAccountDialog() override { windows << QStringLiteral("account dialog"); }
    void recordCall(const QString& uri, const QString& name, CallType type,
                    const QString& callId) override {
        if (log)
            tallux::recordCall(*log, settingsStore().account, uri, name, type, callId, 1000);
    }
    void setCallDuration(int seconds, const QString& callId) override {
        if (log)
            tallux::setCallDuration(*log, seconds, callId);
    }
    void setCallInfo(const QString& text, const QString& callId) override {
        if (log)
            tallux::setCallInfo(*log, text, callId);
    }
    QString contactName(const QString& number) override {
        auto it = contacts.find(number);
        return it == contacts.end() ? QString() : it->second;
    }
};

class CallTest : public EngineTest {
protected:
    RecordingCallUi calls;
    std::unique_ptr<CallLog> log;
    // Calls play and record through a sound server of the test's own
    // (speakers, ringer, mic), as on a desktop; the server paces the media.
    std::unique_ptr<SoundServer> sound;

    void SetUp() override {
        EngineTest::SetUp();
        sound = std::make_unique<SoundServer>();
        ASSERT_TRUE(sound->started()) << sound->log().toStdString();
        sound->useInThisProcess();
        SettingsStore& store = settingsStore();
        store.accountId = 0; // calls go through the local account
        store.sourcePort = 5060;
        store.localDTMF = false;
        // The stack's log of a failing case, kept outside the test's folder.
        if (const QByteArray path = qgetenv("TALLUX_TEST_STACK_LOG"); !path.isEmpty()) {
            store.enableLog = true;
            store.logFilePath = QString::fromLocal8Bit(path);
        }
        log = CallLog::open(folder.path() + u'/', store.iniFilePath);
        calls.log = log.get();
        setCallUi(&calls);
    }
    void TearDown() override {
        hangupAllCalls();
        EngineTest::TearDown();
        setCallUi(nullptr);
        calls.log = nullptr;
        sound.reset();
        qunsetenv("PULSE_SERVER");
        qunsetenv("PULSE_COOKIE");
    }

    // A fresh program for the next case of a table.
    void restart() {
        TearDown();
        log.reset();
        QFile::remove(folder.filePath(QStringLiteral("call_log.db")));
        calls.sounds.clear();
        calls.incomingWindows.clear();
        calls.incomingOpened.clear();
        calls.ringTones = 0;
        SetUp();
    }

    static void hangupAllCalls() {
        if (engineStarted)
            pjsua_call_hangup_all();
        processFor(200);
    }

    static int ringingCallId() {
        pjsua_call_id ids[PJSUA_MAX_CALLS];
        unsigned count = PJSUA_MAX_CALLS;
        pjsua_enum_calls(ids, &count);
        for (unsigned i = 0; i < count; ++i) {
            pjsua_call_info info;
            if (pjsua_call_get_info(ids[i], &info) == PJ_SUCCESS && isRingingIncoming(info))
                return ids[i];
        }
        return -1;
    }
    static int callCount() { return int(pjsua_call_get_count()); }

    std::vector<CallLogEntry> logRows() {
        std::vector<CallLogEntry> rows;
        for (auto& row : log->repository().findAll())
            rows.push_back(*row);
        return rows;
    }
    // Waits for sipp to end while the window thread goes on.
    static bool finished(SippPeer& peer, int timeoutMs = 20000) {
        processUntil([&] { return !peer.running(); }, timeoutMs);
        return peer.succeeded(1000);
    }
};

// sipp calling the program from 127.0.0.1:port as user@example.org.
inline QStringList callerArgs() {
    return {QStringLiteral("127.0.0.1:5060")};
}

inline QMap<QString, QString> caller(const QString& user, const QString& code = {},
                                     const QString& headers = {}) {
    return {{QStringLiteral("user"), user},
            {QStringLiteral("name"), user},
            {QStringLiteral("called"), QStringLiteral("alice")},
            {QStringLiteral("code"), code},
            {QStringLiteral("headers"), headers},
            {QStringLiteral("talk"), QStringLiteral("300")}};
}

} // namespace tallux::testing
