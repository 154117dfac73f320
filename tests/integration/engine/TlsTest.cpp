// An account with transport=tls against Kamailio's TLS listener: it
// registers and calls a peer through the server, which the program verifies
// against the authority the test trusts; a server it cannot verify never
// sees a request.
#include "DesktopSound.h"
#include "support/Kamailio.h"

#include "sip/Accounts.h"
#include "sip/StatusIcons.h"
#include "sip/Transports.h"

#include <QRegularExpression>

using namespace tallux;
using namespace tallux::testing;

namespace {

constexpr int kUdpPort = 15260;
constexpr int kTlsPort = 15261;
constexpr int kPeerPort = 15262;
constexpr double kPeerTone = 1000;

class TlsTest : public DesktopSoundTest {
protected:
    std::unique_ptr<Kamailio> server;

    void SetUp() override {
        DesktopSoundTest::SetUp();
        server = std::make_unique<Kamailio>(QStringLiteral("registrar.cfg"), kUdpPort, kTlsPort);
        ASSERT_TRUE(server->started()) << server->report();
        SettingsStore& store = settingsStore();
        store.accountId = 1;
        store.enableLocalAccount = false;
        store.sourcePort = 0;
        AccountRecord a = account(server->address(kTlsPort), server->address(kTlsPort));
        a.password = QString::fromLatin1(Kamailio::kAlicePassword);
        a.transport = QStringLiteral("tls");
        store.account = a;
    }
    void TearDown() override {
        if (HasFailure() && server)
            std::cerr << server->report() << '\n';
        DesktopSoundTest::TearDown();
        setTlsAuthorities({});
        server.reset();
    }

    // What the server received, one line per request ("REGISTER over tls"...).
    QStringList received() const {
        static const QRegularExpression line(
            QStringLiteral("RX (\\w+) \\S+ from \\S+ over (\\w+)"));
        QStringList requests;
        for (auto it = line.globalMatch(server->log()); it.hasNext();) {
            const auto m = it.next();
            requests << m.captured(1) + QStringLiteral(" over ") + m.captured(2);
        }
        return requests;
    }
    bool online() const {
        return ui.last().text == QStringLiteral("Online") && ui.last().icon == kIconOnlineTls;
    }
};

} // namespace

TEST_F(TlsTest, AccountRegistersOverTlsAndCallsAPeerThroughTheServer) {
    setTlsAuthorities(server->authorityFile());
    // Bob registers with the same server over UDP and answers with a tone.
    PjsuaPeer& bob = startTonePeer(
        kPeerPort, kPeerTone,
        {QStringLiteral("--registrar=sip:") + server->address(kUdpPort),
         QStringLiteral("--id=sip:bob@127.0.0.1"), QStringLiteral("--realm=tallux.test"),
         QStringLiteral("--username=bob"),
         QStringLiteral("--password=") + QString::fromLatin1(Kamailio::kBobPassword)});
    ASSERT_TRUE(processUntil([&] {
        return bob.console().contains(QStringLiteral("registration success"));
    })) << bob.report();

    ASSERT_TRUE(startEngine());
    startAccounts();
    ASSERT_TRUE(processUntil([&] { return online(); }))
        << ui.last().text.toStdString() << " " << ui.last().icon;
    EXPECT_TRUE(received().contains(QStringLiteral("REGISTER over tls")))
        << received().join(u',').toStdString();

    ASSERT_TRUE(placeCall(QStringLiteral("bob")));
    const int callId = currentCallId();
    ASSERT_TRUE(processUntil([&] { return mediaActive(callId); }));
    const std::vector<int16_t> heard = listen(QStringLiteral("speakers"), 3000);
    endCalls();

    EXPECT_TRUE(received().contains(QStringLiteral("INVITE over tls")))
        << received().join(u',').toStdString();
    EXPECT_GE(blocksWithTone(toneShares(monitorRecording(heard), kPeerTone)), 10)
        << "the peer's tone reached the speakers";
    ASSERT_TRUE(bob.quit());
    EXPECT_TRUE(bob.log().contains(
        QStringLiteral("Record-Route: <sip:127.0.0.1:%1;transport=tls;").arg(kTlsPort)))
        << "the call came through the server's TLS side";
}

TEST_F(TlsTest, ServerSignedByAnAuthorityNotTrustedNeverSeesARequest) {
    setTlsAuthorities(server->otherAuthorityFile());
    ASSERT_TRUE(startEngine());
    startAccounts();
    // The stack gives up on the handshake and reports the registration failed.
    ASSERT_TRUE(processUntil([&] {
        return !ui.statuses.empty() && !ui.last().text.startsWith(QStringLiteral("Connecting"));
    })) << ui.last().text.toStdString();
    processFor(1000);
    EXPECT_FALSE(online());
    EXPECT_TRUE(received().isEmpty()) << received().join(u',').toStdString();
    // The stop still ends in time after the failed handshake.
    QElapsedTimer clock;
    clock.start();
    stopEngine();
    EXPECT_LT(clock.elapsed(), 2500);
}

// Each start of the engine opens a new TLS connection to the server: none of
// them may wait on the engine's event thread sleeping through the handshake.
TEST_F(TlsTest, FiftyRegistrationsInARowEachComeAtOnce) {
    setTlsAuthorities(server->authorityFile());
    settingsStore().enableLog = true;
    std::vector<qint64> took;
    for (int i = 0; i < 50; ++i) {
        ui.statuses.clear();
        ASSERT_TRUE(startEngine());
        QElapsedTimer clock;
        clock.start();
        startAccounts();
        ASSERT_TRUE(processUntil([&] { return online(); }, 40000)) << "registration " << i;
        took.push_back(clock.elapsed());
        stopEngine();
    }
    QStringList slow;
    for (size_t i = 0; i < took.size(); ++i)
        if (took[i] > 1000)
            slow << QStringLiteral("#%1: %2 ms").arg(i).arg(took[i]);
    EXPECT_TRUE(slow.isEmpty()) << slow.join(u", ").toStdString();
}
