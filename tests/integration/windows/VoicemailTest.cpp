// SPDX-License-Identifier: GPL-2.0-or-later
// The voicemail box in the running program, against Kamailio as registrar
// and message-waiting server: the account subscribes with its credentials,
// a voicemail system (sipp) publishes the box's summary, the server's NOTIFY
// lights the dial pad's voicemail button with the counts in its tooltip, the
// tray's tooltip and the status bar, the desktop's notification server is
// told once, a summary without new messages turns the light off, and a click
// calls the voicemail number through the server to a pjsua peer. The
// windows speak the program's language pack (Portuguese).
#include "WindowsFixture.h"

#include "support/Kamailio.h"
#include "support/SessionBus.h"

#include "ui/dialpad/DialPad.h"
#include "ui/dialpad/VoicemailButton.h"
#include "ui/main/MainWindow.h"
#include "ui/main/StatusBar.h"
#include "ui/main/TrayIcon.h"

#include <QFile>

using namespace tallux;
using namespace tallux::testing;

namespace {

constexpr int kServerUdp = 15370;
constexpr int kServerTls = 15371;
constexpr int kBoxPhonePort = 15372;
constexpr int kVoicemailSystemPort = 15373;

class VoicemailTest : public WindowsTest {
protected:
    SessionBus bus;

    void SetUp() override {
        WindowsTest::SetUp();
        ASSERT_FALSE(bus.address().isEmpty());
        // The program's own connection is made on first use, after this.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    }

    static DialPad* pad() { return mainWindow() ? mainWindow()->findChild<DialPad*>() : nullptr; }
    static MainWindow* window() { return qobject_cast<MainWindow*>(mainWindow()); }
    QString programLog() const {
        QFile file(settingsStore().logFilePath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

TEST_F(VoicemailTest, TheBoxIsSubscribedLightsTheButtonAndIsCalled) {
    NotificationServer notifications;
    QDBusConnection desktop = bus.connect(QStringLiteral("desktop"));
    ASSERT_TRUE(notifications.serveOn(desktop));

    Kamailio server(QStringLiteral("mwi.cfg"), kServerUdp, kServerTls,
                    {{QStringLiteral("voicemail_port"), QString::number(kVoicemailSystemPort)}});
    ASSERT_TRUE(server.started()) << server.report();
    const QString domain = Kamailio::address(kServerUdp);
    // The voicemail's phone, where calls to 8000 end.
    PjsuaPeer boxPhone(kBoxPhonePort,
                       {QStringLiteral("--registrar=sip:") + domain,
                        QStringLiteral("--id=sip:8000@") + domain,
                        QStringLiteral("--realm=tallux.test"), QStringLiteral("--username=8000"),
                        QStringLiteral("--password=") + QString::fromLatin1(Kamailio::kBobPassword),
                        QStringLiteral("--auto-answer=200")});
    ASSERT_TRUE(processUntil([&] {
        return boxPhone.console().contains(QStringLiteral("registration success"));
    })) << boxPhone.report()
        << server.report();

    SettingsStore& store = settingsStore();
    store.enableLog = true;
    store.accountId = 1;
    store.account = Kamailio::aliceAccount(kServerUdp);
    store.account.voicemailNumber = QStringLiteral("8000");
    startProgram();
    shell->startAccounts();

    // Subscribed with the account's credentials, and accepted.
    ASSERT_TRUE(processUntil([&] {
        return server.log().contains(
            QStringLiteral("SUBSCRIBE of alice to sip:alice@%1 authenticated").arg(domain));
    })) << server.report();
    ASSERT_TRUE(processUntil([&] {
        return programLog().contains(QStringLiteral("Message summary subscription of account"));
    }));
    EXPECT_TRUE(processUntil([&] { return programLog().contains(QStringLiteral(": ACTIVE")); }))
        << programLog().toStdString();
    auto* voicemail = pad()->findChild<VoicemailButton*>(QStringLiteral("voicemail"));
    ASSERT_NE(voicemail, nullptr);
    EXPECT_TRUE(voicemail->isVisible());
    EXPECT_FALSE(voicemail->lit());

    // Two new and five old, then none new.
    SippPeer system(QStringLiteral("voicemail_publish.xml"), kVoicemailSystemPort, {domain},
                    {{QStringLiteral("user"), QStringLiteral("alice")},
                     {QStringLiteral("pause"), QStringLiteral("3000")}});
    ASSERT_TRUE(processUntil([&] { return voicemail->lit(); }))
        << system.output().toStdString() << server.report();
    EXPECT_TRUE(voicemail->toolTip().contains(QStringLiteral("2 novas, 5 antigas")))
        << voicemail->toolTip().toStdString();
    EXPECT_EQ(voicemail->badgeText(), QStringLiteral("2"));
    EXPECT_TRUE(window()->trayIcon()->tooltip().contains(
        QStringLiteral("Correio de voz: 2 novas, 5 antigas")))
        << window()->trayIcon()->tooltip().toStdString();
    EXPECT_EQ(window()->statusBar()->messagesText(), QStringLiteral("\u2709 2"));
    EXPECT_TRUE(processUntil([&] { return !notifications.shown.isEmpty(); }));
    EXPECT_EQ(notifications.shown,
              QStringList{QStringLiteral("Correio de voz: 2 novas, 5 antigas")});

    ASSERT_TRUE(processUntil([&] { return !voicemail->lit(); }, 15000));
    EXPECT_TRUE(voicemail->toolTip().contains(QStringLiteral("0 novas, 5 antigas")));
    EXPECT_FALSE(window()->trayIcon()->tooltip().contains(QStringLiteral("Correio de voz")));
    EXPECT_EQ(window()->statusBar()->messagesText(), QString());
    EXPECT_TRUE(finished(system)) << system.output().toStdString();
    processFor(300);
    EXPECT_EQ(notifications.shown.size(), 1) << "fewer new messages tell nothing";

    // A click calls the voicemail through the server.
    mainWindow()->raise();
    QTest::mouseClick(voicemail, Qt::LeftButton);
    EXPECT_TRUE(processUntil([&] {
        pjsua_call_id ids[4];
        unsigned count = 4;
        return pjsua_enum_calls(ids, &count) == PJ_SUCCESS && count == 1 &&
               callIs(ids[0], PJSIP_INV_STATE_CONFIRMED);
    })) << boxPhone.report()
        << server.report();
    pjsua_call_hangup_all();
    ASSERT_TRUE(boxPhone.quit());
    EXPECT_TRUE(boxPhone.log().contains(QStringLiteral("INVITE sip:8000@")));
}
