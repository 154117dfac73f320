// SPDX-License-Identifier: GPL-2.0-or-later
// The running program ended (or suspended) while calls are up or ringing:
// the calls end as a user would end them, the peer sees it, the call log
// keeps them, and the program ends cleanly.
#include "support/ProgramCopy.h"
#include "support/SippPeer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QRegularExpression>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace tallux::testing;

namespace {

// The far end's port; the program itself is called at 5060.
constexpr int kPeerPort = 15380;
// The program shows its texts in its embedded language.
const QString kCallEnded = QStringLiteral("Chamada encerrada");
const QString kCanceled = QStringLiteral("Cancelada");

// One row of the call log. The tests below meet type 0 for outgoing, 1 for incoming and 2 for
// missed calls.
struct LogRow {
    int type = -1;
    int duration = -1;
    QString info;
};

// Reads the log oldest call first. The columns are selected in the order of LogRow's members,
// which the braces below rely on. Opened read-only, a database that does not exist is not created:
// SQLiteCpp throws, and the test fails.
std::vector<LogRow> callLog(const Copy& copy) {
    std::vector<LogRow> rows;
    SQLite::Database db((copy.dir + QStringLiteral("/call_log.db")).toStdString(),
                        SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT type, duration, info FROM call_log ORDER BY id");
    while (query.executeStep())
        rows.push_back({query.getColumn(0).getInt(), query.getColumn(1).getInt(),
                        QString::fromStdString(query.getColumn(2).getString())});
    return rows;
}

// The values a calling scenario is filled in with. The default code, 603, is SIP's Decline.
QMap<QString, QString> caller(const QString& code = QStringLiteral("603")) {
    return {{QStringLiteral("user"), QStringLiteral("bob")},
            {QStringLiteral("name"), QStringLiteral("Bob")},
            {QStringLiteral("called"), QStringLiteral("alice")},
            {QStringLiteral("code"), code},
            {QStringLiteral("headers"), {}}};
}

// Despite the name, the text may have gone either way: the 180 comes from the program when it is
// called and from the peer when the program calls.
bool sawSent(SippPeer& peer, const QString& firstLine) {
    return waitFor([&] { return peer.messages().contains(firstLine); }, 10000);
}

// What the program logs when it looks at the devices again after the session
// came back.
const QByteArray kSessionRefresh = "WM_WTSSESSION_CHANGE received, schedule refresh devices";

class ExitDuringCalls : public ::testing::Test {
protected:
    QTemporaryDir root;

    // The owner, with its engine up (the local account listens on 5060).
    QProcess* start(Copy& copy) {
        // The scenarios call port 5060 at once, so the owner counts as started when that port is
        // bound, not when its process runs. The check is an EXPECT because an ASSERT cannot be
        // used in a function that returns a value.
        QProcess* owner = copy.startOwner();
        EXPECT_TRUE(waitFor([] { return udpPortBound(5060); })) << "the engine never started";
        return owner;
    }
    // Ends the owner through a second start and checks both processes. An ASSERT that fails here
    // leaves this helper, not the test that called it.
    static void expectEndsWithStatus0(Copy& copy, QProcess* owner) {
        EXPECT_EQ(copy.run({QStringLiteral("/exit")}).exitCode, 0);
        ASSERT_TRUE(owner->waitForFinished(10000));
        // The exit code means something just for a process that ended by itself, so a crash is
        // ruled out first.
        EXPECT_EQ(owner->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(owner->exitCode(), 0);
    }
};

} // namespace

TEST_F(ExitDuringCalls, ConnectedCallGetsItsByeAndIsLogged) {
    // With autoAnswer=all the owner picks up without a user.
    Copy copy(root, QStringLiteral("a"), QStringLiteral("autoAnswer=all\r\nlocalDTMF=0\r\n"));
    QProcess* owner = start(copy);
    SippPeer peer(QStringLiteral("caller_hung_up.xml"), kPeerPort,
                  {QStringLiteral("127.0.0.1:5060")}, caller());
    // The caller's ACK shows that the call is connected; an exit before it would meet a call still
    // being set up.
    ASSERT_TRUE(sawSent(peer, QStringLiteral("ACK sip:"))) << peer.messages().toStdString();
    expectEndsWithStatus0(copy, owner);
    EXPECT_TRUE(peer.succeeded()) << peer.output().toStdString();
    const auto rows = callLog(copy);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, 1); // incoming
    EXPECT_EQ(rows[0].info, kCallEnded);
    // The call ends soon after it connects, so a duration of 0 is a good value.
    EXPECT_GE(rows[0].duration, 0);
}

TEST_F(ExitDuringCalls, RingingIncomingCallIsRefusedAndLoggedMissed) {
    // Without autoAnswer the call keeps ringing until the exit.
    Copy copy(root, QStringLiteral("a"), QStringLiteral("localDTMF=0\r\n"));
    QProcess* owner = start(copy);
    SippPeer peer(QStringLiteral("caller_invite.xml"), kPeerPort,
                  {QStringLiteral("127.0.0.1:5060")}, caller(QStringLiteral("603")));
    ASSERT_TRUE(sawSent(peer, QStringLiteral("SIP/2.0 180 Ringing")))
        << peer.messages().toStdString();
    expectEndsWithStatus0(copy, owner);
    EXPECT_TRUE(peer.succeeded()) << peer.output().toStdString();
    const auto rows = callLog(copy);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, 2); // missed
    EXPECT_FALSE(rows[0].info.isEmpty());
}

TEST_F(ExitDuringCalls, RingingOutgoingCallIsCancelledAndLogged) {
    Copy copy(root, QStringLiteral("a"), QStringLiteral("localDTMF=0\r\n"));
    QProcess* owner = start(copy);
    SippPeer peer(QStringLiteral("callee_cancelled.xml"), kPeerPort);
    // The address names host and port itself, so no account has to be set up for the call.
    EXPECT_EQ(copy.run({QStringLiteral("sip:200@127.0.0.1:%1").arg(kPeerPort)}).exitCode, 0);
    ASSERT_TRUE(sawSent(peer, QStringLiteral("SIP/2.0 180 Ringing")))
        << peer.messages().toStdString();
    expectEndsWithStatus0(copy, owner);
    EXPECT_TRUE(peer.succeeded()) << peer.output().toStdString();
    const auto rows = callLog(copy);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, 0); // outgoing
    EXPECT_EQ(rows[0].info, kCanceled);
}

namespace {

// A bus of the test's own; its address, empty when it did not start.
QString startPrivateBus(QProcess& bus) {
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    if (!bus.waitForReadyRead(5000))
        return {};
    return QString::fromUtf8(bus.readLine()).trimmed();
}

// The fake logind's bus runs in the test's thread: it answers while the test
// waits here.
template <typename Condition> bool serveUntil(Condition condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace

// logind as the program meets it on the system bus: PrepareForSleep, and the
// delay locks it hands out (the test keeps the other end of each, and sees it
// released when the program closes its end).
class FakeLogind : public QDBusVirtualObject {
public:
    ~FakeLogind() override {
        for (int fd : locks + others)
            close(fd);
    }
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.login1.Manager\">"
            "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"h\" direction=\"out\"/></method>"
            "<method name=\"GetSessionByPID\"><arg type=\"u\" direction=\"in\"/>"
            "<arg type=\"o\" direction=\"out\"/></method>"
            "<signal name=\"PrepareForSleep\"><arg type=\"b\"/></signal></interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == u"GetSessionByPID") {
            askedPids << message.arguments().value(0).toUInt();
            connection.send(message.createReply(
                QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(kSessionPath)))));
            return true;
        }
        if (message.member() != u"Inhibit")
            return false;
        const QString kind = message.arguments().value(0).toString() + u'/' +
                             message.arguments().value(3).toString();
        kinds << kind;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        (kind == u"sleep/delay" ? locks : others) << fds[0];
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]))));
        close(fds[1]); // the reply took a copy
        return true;
    }
    // Whether the program still holds the newest delay lock.
    bool newestHeld() const {
        if (locks.isEmpty())
            return false;
        pollfd watch{locks.back(), POLLIN, 0};
        return poll(&watch, 1, 0) == 0; // the end is closed when the pipe reads end of file
    }

    static constexpr const char* kSessionPath = "/org/freedesktop/login1/session/_33";
    QList<uint> askedPids; // whose session the program asked for
    QStringList kinds;
    QList<int> locks;  // the delay locks' ends, in order
    QList<int> others; // the ends of other locks (the block lock during calls)
};

// Suspend arrives from logind on the system bus: here a bus of the test's own
// on which the test owns logind's name. The machine may sleep only once the
// calls' BYEs and the unregistration have gone out: the program holds a
// delay lock until then, 2 s at most.
TEST_F(ExitDuringCalls, SuspendEndsTheCallAndLeavesTheServerBeforeTheMachineSleeps) {
    QProcess bus;
    const QString address = startPrivateBus(bus);
    ASSERT_FALSE(address.isEmpty()) << "no dbus-daemon";
    QDBusConnection logind = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
    ASSERT_TRUE(logind.isConnected());
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    FakeLogind manager;
    ASSERT_TRUE(logind.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &manager));
    const QByteArray previous = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    const auto prepareForSleep = [&](bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        return logind.send(signal);
    };

    constexpr int kRegistrarPort = 15381;
    SippPeer registrar(QStringLiteral("registrar_ok.xml"), kRegistrarPort);
    Copy copy(root, QStringLiteral("a"),
              // The account takes the calls on 5060 too.
              QStringLiteral("autoAnswer=all\r\nlocalDTMF=0\r\nsourcePort=5060\r\n"
                             "accountId=1\r\n[Account1]\r\nserver=127.0.0.1:%1\r\n"
                             "domain=127.0.0.1:%1\r\nusername=alice\r\n")
                  .arg(kRegistrarPort));
    QProcess* owner = start(copy);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", previous);
    ASSERT_TRUE(serveUntil([&] { return manager.newestHeld(); }, 10000)) << "no delay lock taken";
    EXPECT_EQ(manager.kinds.value(0), QStringLiteral("sleep/delay"));

    ASSERT_TRUE(serveUntil([&] { return registrar.messages().contains(u"SIP/2.0 200 OK"); }, 10000))
        << registrar.messages().toStdString();
    SippPeer peer(QStringLiteral("caller_hung_up.xml"), kPeerPort,
                  {QStringLiteral("127.0.0.1:5060")}, caller());
    ASSERT_TRUE(sawSent(peer, QStringLiteral("ACK sip:"))) << peer.messages().toStdString();

    ASSERT_TRUE(prepareForSleep(true));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(serveUntil([&] { return !manager.newestHeld(); }, 5000)) << "the lock was kept";
    const qint64 released = clock.elapsed();
    // By then the BYE and the unregistration had gone out.
    EXPECT_TRUE(peer.messages().contains(QStringLiteral("BYE sip:")))
        << peer.messages().toStdString();
    EXPECT_TRUE(registrar.messages().contains(QRegularExpression(QStringLiteral("Expires: *0"))))
        << registrar.messages().toStdString();
    EXPECT_LT(released, 2500);
    EXPECT_TRUE(peer.succeeded()) << peer.output().toStdString();
    EXPECT_TRUE(registrar.succeeded()) << registrar.output().toStdString();
    EXPECT_TRUE(waitFor([] { return !udpPortBound(5060); })) << "the stack stopped";
    EXPECT_EQ(owner->state(), QProcess::Running);
    const auto rows = callLog(copy);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].info, kCallEnded);

    // Resumed: a new lock, and the stack comes back.
    ASSERT_TRUE(prepareForSleep(false));
    EXPECT_TRUE(
        serveUntil([&] { return manager.newestHeld() && manager.locks.size() == 2; }, 10000));
    EXPECT_TRUE(waitFor([] { return udpPortBound(5060); })) << "the stack came back";
    expectEndsWithStatus0(copy, owner);
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    bus.kill();
    bus.waitForFinished(5000);
}

// The session logind names for the program's own process switches away and
// back (another user, then this one again): the sound devices are looked at
// again. The signals come from the session's own object, never from "auto".
TEST_F(ExitDuringCalls, TheSessionComingBackRefreshesTheDevices) {
    QProcess bus;
    const QString address = startPrivateBus(bus);
    ASSERT_FALSE(address.isEmpty()) << "no dbus-daemon";
    {
        QDBusConnection logind = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
        ASSERT_TRUE(logind.isConnected());
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        FakeLogind manager;
        ASSERT_TRUE(
            logind.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &manager));
        const auto sessionActive = [&](bool active) {
            QDBusMessage signal =
                QDBusMessage::createSignal(QString::fromLatin1(FakeLogind::kSessionPath),
                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("PropertiesChanged"));
            signal << QStringLiteral("org.freedesktop.login1.Session")
                   << QVariantMap{{QStringLiteral("Active"), active}} << QStringList();
            return logind.send(signal);
        };

        Copy copy(root, QStringLiteral("a"), QStringLiteral("enableLog=1\r\n"));
        copy.variables[QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS")] = address;
        // The owner asks logind while it starts: the fake answers meanwhile.
        QProcess* owner = copy.launch();
        ASSERT_TRUE(serveUntil([&] { return !manager.askedPids.isEmpty(); }, 10000))
            << "the program never asked for its session";
        EXPECT_EQ(manager.askedPids.value(0), uint(owner->processId()));
        EXPECT_TRUE(waitFor([] { return udpPortBound(5060); })) << "the engine never started";

        const QString log = copy.dir + QStringLiteral("/tallux_log.txt");
        const QByteArray refresh = kSessionRefresh;
        ASSERT_TRUE(sessionActive(false));
        serveUntil([] { return false; }, 300);
        EXPECT_FALSE(readFile(log).contains(refresh)) << "going away refreshes nothing";
        ASSERT_TRUE(sessionActive(true));
        EXPECT_TRUE(serveUntil([&] { return readFile(log).contains(refresh); }, 5000))
            << readFile(log).right(2000).toStdString();
        expectEndsWithStatus0(copy, owner);
        logind.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    bus.kill();
    bus.waitForFinished(5000);
}
