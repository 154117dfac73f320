// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/AppShell.h"
#include "app/Application.h"
#include "app/SettingsStore.h"
#include "platform/InstanceChannel.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace tallux;

namespace {

// Stands in for the user interface and records what reaches it. The engine counts as running from
// the start, so a test has to switch it off to see a refusal.
class FakeShell : public AppShell {
public:
    bool askYesNo(const QString&, bool) override { return false; }
    void showError(const QString& text) override { errors << text; }
    void showNotice(const QString& text) override { notices << text; }
    bool createMainWindow() override { return true; }
    void showMainWindow() override {}
    void raiseMainWindow() override { ++raises; }
    void destroyMainWindow() override {}
    void startEngine() override { running = true; }
    void stopEngine() override { running = false; }
    bool engineRunning() const override { return running; }
    void startAccounts() override {}
    void handleCommandLine(const QString& text) override { commands << text; }

    bool running = true;
    int raises = 0;
    QStringList commands;
    QStringList errors;
    QStringList notices;
};

// Gives the bytes in the machine's own order, two for each unit: "200" becomes 6 bytes, or 8 with
// the terminator.
QByteArray utf16(const QString& text, bool terminator = true) {
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (terminator)
        bytes.append(2, '\0');
    return bytes;
}

} // namespace

TEST(HandOver, RepliesAndExecutesByTag) {
    struct Case {
        const char* name;
        bool engineRunning;
        std::uint32_t tag;
        QByteArray payload;
        std::uint32_t reply;
        QStringList executedAtOnce;
        QStringList executedLater;
    } cases[] = {
        {"tag 1 is taken at once and runs after the answer",
         true,
         1,
         utf16(QStringLiteral("tel:200")),
         0,
         {},
         {QStringLiteral("tel:200")}},
        {"tag 2 is posted",
         true,
         2,
         utf16(QStringLiteral("corv:answer")),
         0,
         {},
         {QStringLiteral("corv:answer")}},
        {"text ends at the first NUL",
         true,
         1,
         utf16(QStringLiteral("200")) + utf16(QStringLiteral("x")),
         0,
         {},
         {QStringLiteral("200")}},
        {"unknown tag", true, 3, utf16(QStringLiteral("200")), 1, {}, {}},
        {"no payload", true, 1, {}, 1, {}, {}},
        {"engine not running", false, 1, utf16(QStringLiteral("200")), 1, {}, {}},
    };
    for (const Case& c : cases) {
        FakeShell shell;
        shell.running = c.engineRunning;
        SettingsStore store;
        Application app(shell, store);
        EXPECT_EQ(app.receiveHandOver(c.tag, c.payload), c.reply) << c.name;
        EXPECT_EQ(shell.commands, c.executedAtOnce) << c.name;
        QCoreApplication::sendPostedEvents(&app);
        EXPECT_EQ(shell.commands, c.executedAtOnce + c.executedLater) << c.name;
    }
}

TEST(HandOver, PostedCommandIsFreedWhenTheTargetIsGone) {
    FakeShell shell;
    SettingsStore store;
    {
        // The shell lives outside this block, so its command list can still be read after the app
        // is gone.
        Application app(shell, store);
        EXPECT_EQ(app.receiveHandOver(2, utf16(QStringLiteral("200"))), 0u);
    } // the queued event dies with its target; the sanitizer build checks the leak
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(shell.commands.isEmpty());
}

namespace {

// The owner's side on a socket of its own; senders run on a thread of their
// own while this thread runs the owner's events.
class HandOverServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(server.listen(exePath), InstanceServer::ListenResult::Listening);
    }

    // Runs this thread's events until `condition` holds (false after 10 s).
    static bool runEventsUntil(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        // The condition is tested before the clock, so one that already holds succeeds without
        // running events.
        while (!condition()) {
            if (timer.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return true;
    }

    // A failed ASSERT inside the sender returns from the sender only; done is still set and the
    // wait ends. The join must come before this function returns, because the thread uses its
    // locals by reference.
    void runSender(const std::function<void()>& sender) {
        std::atomic<bool> done{false};
        std::thread thread([&] {
            sender();
            done = true;
        });
        EXPECT_TRUE(runEventsUntil([&] { return done.load(); })) << "the sender never finished";
        thread.join();
    }

    // Counts the sockets the server owns as child objects, so zero means that the connection
    // object itself has been deleted.
    int connections() const { return int(server.findChildren<QLocalSocket*>().size()); }

    // The order of these members matters: exePath is built from folder, and the server is
    // destroyed before the folder is removed.
    QTemporaryDir folder;
    const QString exePath = folder.filePath(QStringLiteral("tallux"));
    InstanceServer server;
};

} // namespace

TEST_F(HandOverServer, RefusedCommandIsFollowedByARaiseOnTheSameConnection) {
    int raises = 0;
    server.onData = [](std::uint32_t, const QByteArray&) {
        return 1u;
    };
    server.onRaise = [&] {
        ++raises;
    };
    // Differs from both replies used here, 0 and 1, so a reply that never came shows up.
    std::int64_t reply = -1;
    runSender([&] {
        auto running = RunningInstance::find(exePath);
        ASSERT_TRUE(running);
        reply = running->sendData(1, utf16(QStringLiteral("200")));
        running->raise();
    });
    EXPECT_EQ(reply, 1);
    // The sender does not wait for an answer to the raise, so it may have finished before the
    // owner handles it.
    EXPECT_TRUE(runEventsUntil([&] { return raises == 1; }));
}

TEST_F(HandOverServer, SenderThatDiesDuringTheCommandIsNotAnswered) {
    // These two flags pass between the threads and are atomic; connectionFreed is used on the
    // test's thread only.
    std::atomic<bool> handling{false};
    std::atomic<bool> senderGone{false};
    bool connectionFreed = false;
    // As a message box does: the owner runs events while the command runs.
    server.onData = [&](std::uint32_t, const QByteArray&) {
        handling = true;
        connectionFreed = runEventsUntil([&] { return senderGone && connections() == 0; });
        return 0u;
    };
    runSender([&] {
        QLocalSocket socket;
        socket.connectToServer(instanceSocketPath(exePath));
        ASSERT_TRUE(socket.waitForConnected(2000));
        const QByteArray payload = utf16(QStringLiteral("200"));
        QByteArray message;
        // The message is written by hand because sendData returns the reply, and this sender must
        // leave before there is one. The header is 9 bytes, a letter and two 32-bit numbers, and
        // the payload "200" with its terminator adds 8.
        QDataStream(&message, QIODevice::WriteOnly)
            << qint8('D') << quint32(1) << quint32(payload.size());
        socket.write(message + payload);
        socket.waitForBytesWritten(2000);
        while (!handling)
            QThread::msleep(1);
        // Reached only once the handler is running, so the connection breaks in the middle of the
        // command and not before it.
        socket.abort();
        senderGone = true;
    });
    ASSERT_TRUE(connectionFreed) << "the connection outlived its sender";

    // The reply went nowhere (the sanitizer build catches a write to the
    // freed connection), and the owner still serves the next start.
    server.onData = [](std::uint32_t, const QByteArray&) {
        return 0u;
    };
    std::int64_t reply = -1;
    runSender([&] {
        auto running = RunningInstance::find(exePath);
        ASSERT_TRUE(running);
        reply = running->sendData(1, utf16(QStringLiteral("300")));
    });
    EXPECT_EQ(reply, 0);
}
