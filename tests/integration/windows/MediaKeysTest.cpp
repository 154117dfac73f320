// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's media keys on a session bus of the test's own: the program
// offers its player only while "Handle Media Buttons" is on; play answers a
// ringing call, stop declines one or ends the current call.
#include "WindowsFixture.h"

#include "support/SessionBus.h"

#include "platform/MediaPlayer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

using namespace tallux;
using namespace tallux::testing;

namespace {

constexpr int kCallerPort = 15470;

class MediaKeysTest : public WindowsTest {
protected:
    SessionBus bus;
    QString address;

    void SetUp() override {
        WindowsTest::SetUp();
        address = bus.address();
        ASSERT_FALSE(address.isEmpty());
        // The program's own connection is made on first use, after this.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }

    // The desktop presses a key: a call on the bus, from a connection of its own.
    void press(const char* key) {
        QDBusConnection desktop = QDBusConnection::connectToBus(address, QStringLiteral("desktop"));
        ASSERT_TRUE(desktop.isConnected());
        QDBusMessage call = QDBusMessage::createMethodCall(
            MediaPlayer::kServiceName, QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.mpris.MediaPlayer2.Player"), QString::fromLatin1(key));
        desktop.asyncCall(call);
    }
    bool playerOnBus() {
        QDBusConnection desktop = QDBusConnection::connectToBus(address, QStringLiteral("desktop"));
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        call << MediaPlayer::kServiceName;
        QDBusPendingCall pending = desktop.asyncCall(call);
        processUntil([&] { return pending.isFinished(); }, 3000);
        const QDBusMessage reply = pending.reply();
        return !reply.arguments().isEmpty() && reply.arguments().first().toBool();
    }
};

bool sawStatus(SippPeer& peer, int code) {
    return peer.messages().contains(QStringLiteral("SIP/2.0 %1 ").arg(code));
}

} // namespace

TEST_F(MediaKeysTest, PlayAnswersStopDeclinesAndEnds) {
    settingsStore().enableMediaButtons = true;
    startProgram();
    ASSERT_TRUE(processUntil([&] { return playerOnBus(); }, 3000));

    SippPeer answered(QStringLiteral("caller_hung_up.xml"), kCallerPort, toProgram(),
                      caller(QStringLiteral("bob")));
    ASSERT_TRUE(processUntil([] { return incomingWindows().size() == 1; }));
    press("PlayPause");
    ASSERT_TRUE(processUntil([&] {
        return answered.messages().contains(QStringLiteral("ACK sip:"));
    })) << answered.messages().toStdString();
    ASSERT_TRUE(processUntil([] { return incomingWindows().empty(); }));
    press("Stop"); // no call rings: the current call ends
    EXPECT_TRUE(finished(answered)) << answered.output().toStdString();

    SippPeer declined(QStringLiteral("caller_invite.xml"), kCallerPort + 1, toProgram(),
                      caller(QStringLiteral("carol"), QStringLiteral("486")));
    ASSERT_TRUE(processUntil([] { return incomingWindows().size() == 1; }));
    press("Stop");
    EXPECT_TRUE(finished(declined)) << declined.output().toStdString();
    EXPECT_TRUE(sawStatus(declined, 486));
}

TEST_F(MediaKeysTest, WithTheSettingOffTheKeysStayWithOtherPlayers) {
    settingsStore().enableMediaButtons = false;
    startProgram();
    processFor(300);
    EXPECT_FALSE(playerOnBus());
}
