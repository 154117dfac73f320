// SPDX-License-Identifier: GPL-2.0-or-later
// An account with transport=tls against Kamailio's TLS listener: it
// registers and calls a peer through the server, which the program verifies
// against the authority the test trusts; a server it cannot verify never
// sees a request, until the user pins its certificate for the account, and
// a server whose certificate then changes is refused again.
#include "DesktopSound.h"
#include "support/Kamailio.h"

#include "app/ProfileFile.h"
#include "sip/Accounts.h"
#include "sip/CallData.h"
#include "sip/StatusIcons.h"
#include "sip/TlsTrust.h"
#include "sip/Transports.h"

#include <QRegularExpression>

using namespace tallux;
using namespace tallux::testing;

namespace {

// Fixed ports, one for each listener: the server takes Bob's UDP traffic on the first and the
// program's TLS connection on the second, and Bob himself listens on the third.
constexpr int kUdpPort = 15260;
constexpr int kTlsPort = 15261;
constexpr int kPeerPort = 15262;
constexpr double kPeerTone = 1000;

class TlsTest : public DesktopSoundTest {
protected:
    std::unique_ptr<Kamailio> server;

    void SetUp() override {
        DesktopSoundTest::SetUp();
        SettingsStore& store = settingsStore();
        store.accountId = 1;
        store.enableLocalAccount = false;
        store.sourcePort = 0;
        AccountRecord a = account(Kamailio::address(kTlsPort), Kamailio::address(kTlsPort));
        a.password = QString::fromLatin1(Kamailio::kAlicePassword);
        a.transport = QStringLiteral("tls");
        store.account = a;
        // A pin is written to the account as the dialog's button writes it.
        ASSERT_TRUE(store.saveAccount(1, a));
    }
    void TearDown() override {
        if (HasFailure() && server)
            std::cerr << server->report() << '\n';
        DesktopSoundTest::TearDown();
        setTlsAuthorities({});
        forgetRefusedServerCertificate();
        server.reset();
    }

    // Kamailio (again) on the test's ports, with a certificate of that kind.
    bool useServer(ServerCertificateKind kind) {
        server.reset();
        // The last one's processes may hold the ports a moment longer.
        if (!processUntil([] { return !udpPortBound(kUdpPort) && !tcpPortListening(kTlsPort); })) {
            ADD_FAILURE() << "the ports of the last server stayed taken";
            return false;
        }
        server = std::make_unique<Kamailio>(QStringLiteral("registrar.cfg"), kUdpPort, kTlsPort,
                                            QMap<QString, QString>{}, kind);
        if (!server->started())
            ADD_FAILURE() << server->report();
        return server->started();
    }

    // The certificate dialog the engine opened, once the status says why.
    std::optional<ServerCertificate> refusal(const QString& status) {
        if (!processUntil([&] { return !ui.certificates.empty() && ui.last().text == status; }))
            return std::nullopt;
        EXPECT_EQ(ui.last().icon, kIconError);
        return ui.certificates.front();
    }

    PjsuaPeer& startBob(const QStringList& more = {}) {
        PjsuaPeer& bob = startTonePeer(
            kPeerPort, kPeerTone,
            QStringList{QStringLiteral("--registrar=sip:") + server->address(kUdpPort),
                        QStringLiteral("--id=sip:bob@127.0.0.1"),
                        QStringLiteral("--realm=tallux.test"), QStringLiteral("--username=bob"),
                        QStringLiteral("--password=") +
                            QString::fromLatin1(Kamailio::kBobPassword)} +
                more);
        EXPECT_TRUE(processUntil([&] {
            return bob.console().contains(QStringLiteral("registration success"));
        })) << bob.report();
        return bob;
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
    // What came over TLS: what the program sent.
    QStringList receivedOverTls() const { return received().filter(QStringLiteral(" over tls")); }
    bool online() const {
        return ui.last().text == QStringLiteral("Online") && ui.last().icon == kIconOnlineTls;
    }
};

} // namespace

TEST_F(TlsTest, AccountRegistersOverTlsAndCallsAPeerThroughTheServer) {
    ASSERT_TRUE(useServer(ServerCertificateKind::ByTestAuthority));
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
    EXPECT_TRUE(ui.certificates.empty()) << "an authority the engine trusts asks for no pin";
}

TEST_F(TlsTest, ServerSignedByAnAuthorityNotTrustedNeverSeesARequest) {
    ASSERT_TRUE(useServer(ServerCertificateKind::ByTestAuthority));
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
    EXPECT_EQ(ui.last().text, QStringLiteral("Server certificate not trusted"));
    ASSERT_EQ(ui.certificates.size(), 1u);
    EXPECT_EQ(ui.certificates.front().problems,
              QStringList{QStringLiteral("Issued by an unknown authority")});
    // The stop still ends in time after the failed handshake.
    QElapsedTimer clock;
    clock.start();
    stopEngine();
    EXPECT_LT(clock.elapsed(), 2500);
}

// Each start of the engine opens a new TLS connection to the server: none of
// them may wait on the engine's event thread sleeping through the handshake.
TEST_F(TlsTest, FiftyRegistrationsInARowEachComeAtOnce) {
    ASSERT_TRUE(useServer(ServerCertificateKind::ByTestAuthority));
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

// A phone system's own certificate: refused before any request, trusted once
// pinned (registration and a call then go through the server), and refused
// again when the server comes back with another one.
TEST_F(TlsTest, ASelfSignedServerIsRefusedUntilPinnedAndAgainWhenItsCertificateChanges) {
    ASSERT_TRUE(useServer(ServerCertificateKind::SelfSigned));
    // The call's media is SRTP: with signalling over TLS it counts as encrypted.
    PjsuaPeer& bob = startBob({QStringLiteral("--use-srtp=1"), QStringLiteral("--srtp-secure=0")});
    settingsStore().account.SRTP = QStringLiteral("mandatory");
    ASSERT_TRUE(settingsStore().saveAccount(1, settingsStore().account));
    ASSERT_TRUE(startEngine());
    startAccounts();
    const std::optional<ServerCertificate> shown =
        refusal(QStringLiteral("Server certificate not trusted"));
    ASSERT_TRUE(shown) << ui.last().text.toStdString();
    EXPECT_EQ(shown->fingerprint, certificateFingerprint(server->certificate()));
    EXPECT_EQ(shown->server, server->address(kTlsPort));
    EXPECT_TRUE(shown->subject.contains(QStringLiteral("127.0.0.1")))
        << shown->subject.toStdString();
    EXPECT_TRUE(shown->altNames.contains(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(shown->problems.contains(QStringLiteral("Issued by an unknown authority")));
    EXPECT_TRUE(shown->validFrom < shown->validUntil);
    EXPECT_FALSE(shown->changed);
    processFor(1000);
    EXPECT_TRUE(receivedOverTls().isEmpty()) << received().join(u',').toStdString();
    EXPECT_EQ(ui.certificates.size(), 1u) << "the dialog opens once for a certificate";

    // "Trust this certificate for this account".
    ASSERT_TRUE(trustServerCertificate(*shown));
    EXPECT_EQ(ProfileFile::load(settingsStore().iniFilePath).read(u"Account1", u"tlsCertificate"),
              shown->fingerprint);
    ASSERT_TRUE(processUntil([&] { return online(); }))
        << ui.last().text.toStdString() << " " << ui.last().icon;
    EXPECT_TRUE(received().contains(QStringLiteral("REGISTER over tls")))
        << received().join(u',').toStdString();
    ASSERT_TRUE(placeCall(QStringLiteral("bob")));
    const int callId = currentCallId();
    ASSERT_TRUE(processUntil([&] { return mediaActive(callId); }));
    EXPECT_TRUE(processUntil([&] {
        CallData* data = ensureCallData(callId);
        CallDataLock guard(data->lock);
        return data->allMediaEncrypted != 0;
    })) << "signalling over a pinned TLS connection and SRTP media: the encrypted icon";
    endCalls();
    EXPECT_TRUE(received().contains(QStringLiteral("INVITE over tls")))
        << received().join(u',').toStdString();
    ASSERT_TRUE(bob.quit());
    stopEngine();

    // The server starts again with another certificate of its own.
    ASSERT_TRUE(useServer(ServerCertificateKind::SelfSigned));
    ui.statuses.clear();
    ui.certificates.clear();
    ASSERT_TRUE(startEngine());
    startAccounts();
    const std::optional<ServerCertificate> changed =
        refusal(QStringLiteral("The server's certificate has changed"));
    ASSERT_TRUE(changed) << ui.last().text.toStdString();
    EXPECT_TRUE(changed->changed);
    EXPECT_EQ(changed->pinned, shown->fingerprint);
    EXPECT_EQ(changed->fingerprint, certificateFingerprint(server->certificate()));
    EXPECT_NE(changed->fingerprint, shown->fingerprint);
    processFor(1000);
    EXPECT_TRUE(received().isEmpty()) << received().join(u',').toStdString();
    EXPECT_FALSE(online());
}

// A certificate from an authority the engine trusts, issued for another
// name, is no certificate of this server.
TEST_F(TlsTest, AnAuthoritysCertificateForAnotherNameIsRefused) {
    ASSERT_TRUE(useServer(ServerCertificateKind::OtherName));
    setTlsAuthorities(server->authorityFile());
    ASSERT_TRUE(startEngine());
    startAccounts();
    const std::optional<ServerCertificate> shown =
        refusal(QStringLiteral("Server certificate not trusted"));
    ASSERT_TRUE(shown) << ui.last().text.toStdString();
    EXPECT_EQ(shown->problems, QStringList{QStringLiteral("Issued for another name")});
    EXPECT_EQ(shown->altNames, QStringList{QStringLiteral("pbx.example.org")});
    processFor(1000);
    EXPECT_TRUE(received().isEmpty()) << received().join(u',').toStdString();
}
