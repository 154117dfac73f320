// SPDX-License-Identifier: GPL-2.0-or-later
#include "EngineFixture.h"
#include "support/SippPeer.h"

#include "app/Translate.h"
#include "sip/Accounts.h"
#include "sip/Buddies.h"
#include "sip/EngineState.h"

#include <QRegularExpression>
#include <QUdpSocket>

using namespace tallux;
using namespace tallux::testing;

namespace {

// Looks only at the latest status: one that matched earlier and was since replaced does not count.
// Text and icon must both fit, so the same words under another icon fail.
bool statusIs(const RecordingUi& ui, const char* text, int icon) {
    return ui.last().text == QString::fromUtf8(text) && ui.last().icon == icon;
}

} // namespace

TEST_F(EngineTest, RegistersShowsOnlineAndUnregistersOnRemoval) {
    SippPeer registrar(QStringLiteral("registrar_ok.xml"), 15070);
    // The first argument is the server and the second the domain; here both are the sipp peer on
    // 15070.
    settingsStore().account = account(local(15070), local(15070));
    settingsStore().account.label = QStringLiteral("Office");
    ASSERT_TRUE(startEngine());
    startAccounts();
    EXPECT_TRUE(processUntil([&] { return statusIs(ui, "Online", 154); }))
        << ui.last().text.toStdString();
    EXPECT_EQ(ui.titles.value(0), QStringLiteral("TALLUX - Office"));
    // "Connecting..." may be skipped when the answer is quick, but never
    // comes after the answer.
    processFor(300);
    EXPECT_TRUE(statusIs(ui, "Online", 154)) << ui.last().text.toStdString();

    // The registrar's result takes in the unregistration, so the account has to go before that
    // result is read.
    removeAccount();
    EXPECT_TRUE(registrar.succeeded()) << registrar.output().toStdString();
}

// The box says what the user can act on; the stack's words and code are its
// details.
TEST_F(EngineTest, AFailedAccountAdditionIsToldInTheUsersWords) {
    // No server, and a domain with spaces that cannot form a SIP address: adding the account fails
    // locally, so no peer is needed.
    settingsStore().account = account({}, QStringLiteral("not a host"));
    ASSERT_TRUE(startEngine());
    startAccounts();
    ASSERT_TRUE(processUntil([&] { return !ui.errors.isEmpty(); }));
    EXPECT_EQ(ui.errors.first(), translate(QStringLiteral("Invalid Number")));
    EXPECT_TRUE(ui.errorDetails.first().contains(QStringLiteral("(171039)")))
        << ui.errorDetails.first().toStdString();
    EXPECT_FALSE(ui.errors.first().contains(QStringLiteral("PJSIP")));
}

TEST_F(EngineTest, AccountWithoutServerDoesNotRegisterAndIsIdle) {
    // This socket stands where the domain would be and is never read, so a single packet sent
    // there would stay pending until the check at the end.
    QUdpSocket domain;
    ASSERT_TRUE(domain.bind(QHostAddress::LocalHost, 15071));
    settingsStore().account = account({}, local(15071));
    ASSERT_TRUE(startEngine());
    startAccounts();
    EXPECT_TRUE(processUntil([&] { return statusIs(ui, "Idle", 140); }));
    // Idle alone proves little, as a request could still be on its way; the wait gives one time to
    // arrive.
    processFor(800);
    EXPECT_FALSE(domain.hasPendingDatagrams()) << "nothing may be sent to the domain";
}

// The registrar challenges the unregistration too: the stop waits for the
// challenge to be answered and the binding to go, within its 2 s.
TEST_F(EngineTest, StoppingAnswersTheUnregistrationsChallenge) {
    SippPeer registrar(QStringLiteral("registrar_unregister_digest.xml"), 15070);
    AccountRecord a = account(local(15070), local(15070));
    a.authID = QStringLiteral("alice-login");
    settingsStore().account = a;
    ASSERT_TRUE(startEngine());
    startAccounts();
    ASSERT_TRUE(processUntil([&] { return statusIs(ui, "Online", 154); }))
        << ui.last().text.toStdString();
    // Timed only from here, with the account already online, so the registration's own duration
    // does not count. The bound is the stop's 2 s plus half a second of margin.
    QElapsedTimer clock;
    clock.start();
    stopEngine();
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_TRUE(registrar.succeeded()) << registrar.output().toStdString();
}

// A registrar that never answers: the stop still ends within its 2 s.
TEST_F(EngineTest, StoppingEndsInTimeWhenTheRegistrarIsSilent) {
    QUdpSocket silent;
    ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 15072));
    settingsStore().account = account(local(15072), local(15072));
    ASSERT_TRUE(startEngine());
    startAccounts();
    // The pending datagram shows that a request has gone out. Stopping before that might leave
    // nothing unanswered, and the time limit would not be tested.
    ASSERT_TRUE(processUntil([&] { return silent.hasPendingDatagrams(); }));
    QElapsedTimer clock;
    clock.start();
    stopEngine();
    EXPECT_LT(clock.elapsed(), 2500);
}

// Hundreds of contacts whose subscriptions all fail are one balloon, not one each.
TEST_F(EngineTest, FailedPresenceSubscriptionsAreToldOnce) {
    QUdpSocket domain;
    ASSERT_TRUE(domain.bind(QHostAddress::LocalHost, 15071));
    settingsStore().account = account({}, local(15071));
    ASSERT_TRUE(startEngine());
    startAccounts();
    // Subscribing waits until presence is active, so that the failures below come from the
    // contacts' length and not from starting too early.
    ASSERT_TRUE(processUntil([&] { return engineState().presenceActive; }));
    // Each contact is a different one: the number in front of 950 nines gives 951 to 953
    // characters. No events are processed between the calls, which keeps the failures in one
    // burst.
    for (int i = 0; i < 300; ++i)
        subscribePresence(QStringLiteral("%1").arg(i) + QString(950, u'9')); // too long
    processFor(200);
    EXPECT_EQ(ui.balloons.size(), 1) << ui.balloons.join(u'|').toStdString();
    // A later failure, after the burst, is told again.
    subscribePresence(QString(950, u'8'));
    // The balloons are counted from the start of the test: one for the burst and one for this
    // failure make 2.
    processFor(100);
    EXPECT_EQ(ui.balloons.size(), 2);
}

// The second case leaves authID empty and puts the login in the username, so the digest must fall
// back to the username. The third differs from the first in its password alone.
TEST_F(EngineTest, DigestChallengeIsAnsweredWithTheLogin) {
    struct Case {
        const char* name;
        const char* username;
        const char* authID;
        const char* password;
        const char* status;
        int icon;
    } cases[] = {
        {"login from authID", "alice", "alice-login", "s3cret", "Online", 154},
        {"login from username", "alice-login", "", "s3cret", "Online", 154},
        {"wrong password", "alice", "alice-login", "wrong", "Incorrect Password", 153},
    };
    // Each case has a registrar and a port of its own, 15072 to 15074, so a late packet of one
    // case cannot reach the next one's peer.
    int port = 15072;
    for (const Case& c : cases) {
        SippPeer registrar(QStringLiteral("registrar_digest.xml"), port);
        AccountRecord a = account(local(port), local(port));
        a.username = QString::fromUtf8(c.username);
        a.authID = QString::fromUtf8(c.authID);
        a.password = QString::fromUtf8(c.password);
        settingsStore().account = a;
        ASSERT_TRUE(startEngine()) << c.name;
        startAccounts();
        EXPECT_TRUE(processUntil([&] { return statusIs(ui, c.status, c.icon); }))
            << c.name << ": " << ui.last().text.toStdString();
        EXPECT_TRUE(registrar.succeeded()) << c.name << registrar.output().toStdString();
        // The engine is stopped within the loop because the next case puts another account in the
        // settings and starts it afresh.
        stopEngine();
        ++port;
    }
}

TEST_F(EngineTest, RegistrarRefusalsBecomeStatusTexts) {
    struct Case {
        const char* code;
        const char* reason;
        // A whole header line put into the refusal. With the same 403, P-Registrar-Error replaces
        // the password text by its own, changes the icon from 153 to 140 and keeps the account
        // dialog closed.
        const char* extra;
        const char* status;
        int icon;
        int dialogs;
    } cases[] = {
        {"403", "Forbidden", "X-Test: plain", "Incorrect Password", 153, 1},
        {"403", "Forbidden", "P-Registrar-Error: Account blocked by the administrator",
         "Account blocked by the administrator", 140, 0},
        {"502", "Bad Gateway", "X-Test: plain", "Connection Failed", 153, 0},
        // The stack names the codes it knows; others come out as the bare code.
        {"488", "Not Here", "X-Test: plain", "Not Acceptable Here", 140, 0},
        {"499", "Odd", "X-Test: plain", "The server returned an error code: 499", 140, 0},
    };
    int port = 15080;
    for (const Case& c : cases) {
        SippPeer registrar(QStringLiteral("registrar_refuse.xml"), port, {},
                           {{QStringLiteral("code"), QString::fromUtf8(c.code)},
                            {QStringLiteral("reason"), QString::fromUtf8(c.reason)},
                            {QStringLiteral("extra"), QString::fromUtf8(c.extra)}});
        settingsStore().account = account(local(port), local(port));
        // The count lives in the fixture and outlasts a case: without the reset, the first case's
        // dialog would still be counted in the second, which expects 0.
        ui.accountDialogs = 0;
        ASSERT_TRUE(startEngine());
        startAccounts();
        EXPECT_TRUE(processUntil([&] { return statusIs(ui, c.status, c.icon); }))
            << c.code << " " << c.extra << ": " << ui.last().text.toStdString();
        EXPECT_EQ(ui.accountDialogs, c.dialogs) << c.extra;
        EXPECT_TRUE(registrar.succeeded()) << registrar.output().toStdString();
        stopEngine();
        ++port;
    }
}

TEST_F(EngineTest, DoNotDisturbPublishesBusy) {
    SippPeer presence(QStringLiteral("presence_publish.xml"), 15090);
    SettingsStore& store = settingsStore();
    // Do not disturb is set up by two settings together: the mode "button" and the button itself
    // pressed.
    store.denyIncoming = QStringLiteral("button");
    store.DND = true;
    // With no server there is nothing to register; the peer on 15090 is the domain, and it
    // receives the published state.
    store.account = account({}, local(15090));
    store.account.publish = true;
    ASSERT_TRUE(startEngine());
    startAccounts();
    // Checked without processing events first, so the state must already be set when startAccounts
    // returns.
    EXPECT_EQ(engineState().presenceState, PresenceState::DoNotDisturb);
    EXPECT_TRUE(presence.succeeded()) << presence.output().toStdString();
}

TEST_F(EngineTest, ProxiesSeparatedByTwoSpacesGiveTwoRouteEntries) {
    SippPeer registrar(QStringLiteral("registrar_ok.xml"), 15091);
    settingsStore().account = account(local(15091), QStringLiteral("example.org"));
    // The registrar is the first proxy, so the request reaches it although the domain is
    // example.org. The second, 15099, only has to appear as a route. Splitting at every single
    // space would yield an empty entry between the two.
    settingsStore().account.proxy = local(15091) + QStringLiteral("  ") + local(15099);
    ASSERT_TRUE(startEngine());
    startAccounts();
    EXPECT_TRUE(processUntil([&] { return statusIs(ui, "Online", 154); }))
        << ui.last().text.toStdString() << registrar.messages().toStdString();
    removeAccount();
    EXPECT_TRUE(registrar.succeeded());
    const QString messages = registrar.messages();
    // Keeps what came before the first 200, since later requests could carry the route too.
    // Without a 200, indexOf gives -1 and left returns the whole text.
    const QString firstRegister = messages.left(messages.indexOf(QStringLiteral("SIP/2.0 200")));
    // The dot does not match a line break, so the address must stand on the same line as the Route
    // header; finding it elsewhere in the request is not enough.
    EXPECT_TRUE(firstRegister.contains(
        QRegularExpression(QStringLiteral("Route: .*127\\.0\\.0\\.1:15099"))))
        << firstRegister.toStdString();
}
