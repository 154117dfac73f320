// SPDX-License-Identifier: GPL-2.0-or-later
// The program's address moves while it is registered: the address watcher
// sees it, and the account registers again from the new address. The test's
// own network (only loopback, and a cable of its own) lets it move
// addresses as a laptop's change when it joins another network.
#include "EngineFixture.h"
#include "support/SippPeer.h"

#include "platform/AddressWatcher.h"
#include "sip/Accounts.h"
#include "sip/EngineEvents.h"

#include <QProcess>
#include <QRegularExpression>

using namespace tallux;
using namespace tallux::testing;

namespace {

bool runIp(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

// The Contact addresses of the registrations the registrar accepted, in order.
QStringList registeredFrom(const QString& messages) {
    static const QRegularExpression contact(
        QStringLiteral("^REGISTER sip:[^\\n]*\\n(?:[^\\n]+\\n)*?Contact: *<sip:[^@>]*@([0-9.]+):"),
        QRegularExpression::MultilineOption);
    QStringList hosts;
    for (auto it = contact.globalMatch(messages); it.hasNext();)
        hosts << it.next().captured(1);
    return hosts;
}

} // namespace

TEST_F(EngineTest, TheAccountRegistersAgainFromTheNewAddressWhenItMoves) {
    // A cable with both ends here: the machine's "network", up and running.
    // It goes with the test (one end takes the other along).
    struct Cable {
        ~Cable() { runIp({QStringLiteral("link"), QStringLiteral("del"), QStringLiteral("lan0")}); }
    } cable;
    ASSERT_TRUE(runIp({QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("lan0"),
                       QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                       QStringLiteral("name"), QStringLiteral("lan1")}))
        << "the test needs a network of its own";
    ASSERT_TRUE(
        runIp({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.77.0.2/24"),
               QStringLiteral("dev"), QStringLiteral("lan0")}));
    for (const char* end : {"lan0", "lan1"})
        ASSERT_TRUE(runIp({QStringLiteral("link"), QStringLiteral("set"), QString::fromLatin1(end),
                           QStringLiteral("up")}));
    ASSERT_TRUE(runIp({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                       QStringLiteral("dev"), QStringLiteral("lan0")}));

    SippPeer registrar(QStringLiteral("registrar_repeat.xml"), 15070);
    settingsStore().account = account(local(15070), local(15070));
    settingsStore().networkChanges = true;
    // As the program does: the watcher's changes reach the engine as events.
    AddressWatcher watcher([] { postEngineEvent(new NetworkChangedEvent); });
    ASSERT_TRUE(watcher.running());
    ASSERT_TRUE(startEngine());
    startAccounts();
    ASSERT_TRUE(processUntil([&] {
        return registeredFrom(registrar.messages()).contains(u"10.77.0.2");
    })) << registrar.messages().toStdString();

    // The address moves.
    ASSERT_TRUE(
        runIp({QStringLiteral("addr"), QStringLiteral("del"), QStringLiteral("10.77.0.2/24"),
               QStringLiteral("dev"), QStringLiteral("lan0")}));
    ASSERT_TRUE(
        runIp({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.77.0.3/24"),
               QStringLiteral("dev"), QStringLiteral("lan0")}));
    ASSERT_TRUE(runIp({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                       QStringLiteral("dev"), QStringLiteral("lan0")}));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(processUntil(
        [&] { return registeredFrom(registrar.messages()).contains(u"10.77.0.3"); }, 10000))
        << registrar.messages().toStdString();
    // The change settles for a second before it is handled, then registers at once.
    EXPECT_LT(clock.elapsed(), 2000);
}
