// SPDX-License-Identifier: GPL-2.0-or-later
#include "EngineFixture.h"

#include "sip/EngineState.h"
#include "sip/Network.h"

#include <QDir>
#include <QTcpServer>
#include <QUdpSocket>

#include <pjsua-lib/pjsua.h>

using namespace tallux;
using namespace tallux::testing;

namespace {

// Gives -1 for a negative id or a failed query. Since -1 also differs from 5060, the tests below
// pair "not 5060" with "greater than 0" where the transport must exist.
int portOf(int transportId) {
    pjsua_transport_info info;
    if (transportId < 0 || pjsua_transport_get_info(transportId, &info) != PJ_SUCCESS)
        return -1;
    return info.local_name.port;
}

// The count goes in as the array's capacity and comes back as the number of ids filled in, so at
// most 16 transports are looked at.
int udpTransportCount() {
    pjsua_transport_id ids[16];
    unsigned count = PJ_ARRAY_SIZE(ids);
    pjsua_enum_transports(ids, &count);
    int udp = 0;
    for (unsigned i = 0; i < count; ++i) {
        pjsua_transport_info info;
        if (pjsua_transport_get_info(ids[i], &info) == PJ_SUCCESS &&
            info.type == PJSIP_TRANSPORT_UDP)
            ++udp;
    }
    return udp;
}

// Linux keeps one directory per thread of the process here, so the entries without "." and ".."
// are its threads.
int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

} // namespace

TEST_F(EngineTest, SourcePort5060ServesBothAccountsWithOneUdpTransport) {
    settingsStore().sourcePort = 5060;
    settingsStore().accountId = 0; // the local account is wanted
    ASSERT_TRUE(startEngine());
    const EngineState& state = engineState();
    EXPECT_EQ(state.localUdpTransportId, state.udpTransportId);
    EXPECT_EQ(portOf(state.udpTransportId), 5060);
    // Equal ids alone would not rule out a second UDP transport left open beside the shared one.
    EXPECT_EQ(udpTransportCount(), 1);
    EXPECT_GE(state.localAccountId, 0) << "the local account was added";
}

TEST_F(EngineTest, TakenPortsFallBackToFreeOnes) {
    QUdpSocket udp;
    // DontShareAddress keeps other sockets from binding the port too; both sockets hold 5060 until
    // the test ends.
    ASSERT_TRUE(udp.bind(QHostAddress::Any, 5060, QAbstractSocket::DontShareAddress));
    QTcpServer tcp;
    ASSERT_TRUE(tcp.listen(QHostAddress::Any, 5060));
    settingsStore().accountId = 0;
    ASSERT_TRUE(startEngine());
    const EngineState& state = engineState();
    EXPECT_EQ(state.localUdpTransportId, state.udpTransportId) << "the local account shares it";
    EXPECT_GT(portOf(state.udpTransportId), 0);
    EXPECT_NE(portOf(state.udpTransportId), 5060);
    EXPECT_GT(portOf(state.tcpTransportId), 0);
    EXPECT_NE(portOf(state.tcpTransportId), 5060);
}

TEST_F(EngineTest, WithoutTheLocalAccountTcpAndTlsTakeFreePorts) {
    settingsStore().accountId = 1;
    settingsStore().enableLocalAccount = false;
    ASSERT_TRUE(startEngine());
    const EngineState& state = engineState();
    EXPECT_EQ(state.localUdpTransportId, state.udpTransportId);
    EXPECT_GT(portOf(state.tcpTransportId), 0);
    EXPECT_NE(portOf(state.tcpTransportId), 5060);
    // A negative id means there is no TLS transport, and so no port to compare.
    if (state.tlsTransportId >= 0) {
        EXPECT_NE(portOf(state.tlsTransportId), 5061);
    }
    EXPECT_EQ(state.localAccountId, -1);
}

TEST_F(EngineTest, StopAndStartLeaveNothingBehind) {
    // Counted before the first start, so a thread left over from either round shows up in the
    // comparison at the end.
    const int threadsBefore = threadCount();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(startEngine());
        EXPECT_TRUE(engineStarted);
        stopEngine();
        EXPECT_FALSE(engineStarted);
        const EngineState& state = engineState();
        EXPECT_EQ(state.udpTransportId, -1);
        EXPECT_EQ(state.tcpTransportId, -1);
        EXPECT_EQ(state.tlsTransportId, -1);
        EXPECT_EQ(state.mainAccountId, -1);
        EXPECT_EQ(state.localAccountId, -1);
    }
    EXPECT_EQ(threadCount(), threadsBefore);
}

TEST_F(EngineTest, PortKnockingSendsToValidPortsOnly) {
    QUdpSocket first;
    QUdpSocket second;
    // Ports below 1024 need a privilege on Linux by default, so this bind depends on how the test
    // is run.
    ASSERT_TRUE(first.bind(QHostAddress::LocalHost, 1000));
    ASSERT_TRUE(second.bind(QHostAddress::LocalHost, 2000));
    settingsStore().portKnockerHost = QStringLiteral("127.0.0.1");
    // The list mixes a plain port, one after a space, a word, and a number above the highest port,
    // 65535.
    settingsStore().portKnockerPorts = QStringLiteral("1000, 2000,abc,70000");
    portKnock();
    for (QUdpSocket* socket : {&first, &second}) {
        ASSERT_TRUE(socket->hasPendingDatagrams() || socket->waitForReadyRead(1000));
        QByteArray datagram(64, '\0');
        datagram.resize(socket->readDatagram(datagram.data(), datagram.size()));
        // The length 6 takes in the terminating zero: five letters and one zero byte are expected.
        EXPECT_EQ(datagram, QByteArray("knock", 6));
        EXPECT_FALSE(socket->hasPendingDatagrams()) << "one knock per port";
    }
}

TEST_F(EngineTest, BurstOfAddressChangesIsHandledOnce) {
    int runs = 0;
    setNetworkChangeAction([&] { ++runs; });
    postEngineEvent(new NetworkChangedEvent);
    processFor(300);
    postEngineEvent(new NetworkChangedEvent);
    // The second event comes at about 300 ms and the count is read at about 1900 ms. With a
    // settling time of one second, a run is due by 1300 ms whether or not the second event
    // restarts the wait.
    processFor(1600);
    EXPECT_EQ(runs, 1);
    postEngineEvent(new NetworkChangedEvent);
    processFor(1300);
    EXPECT_EQ(runs, 2);
    // The action holds a reference to the local counter, so it must be gone before the test
    // returns.
    setNetworkChangeAction({});
}
