// SPDX-License-Identifier: GPL-2.0-or-later
// The real program in a Wayland session (weston's headless backend, no X
// server): it runs as a native Wayland client, a call from sipp rings with
// its incoming-call window and a notification of the desktop's notification
// server, `/answer` answers it, and `/exit` ends the program; nothing it asks
// of the windows that Wayland does not allow shows up as an error.
#include "support/EventLoop.h"
#include "support/ProgramCopy.h"
#include "support/SessionBus.h"
#include "support/SippPeer.h"
#include "support/Weston.h"

#include "../unit/QtPrinters.h"
#include "../unit/ZipEntries.h"

#include <QCoreApplication>

using namespace tallux::testing;

namespace {

constexpr int kProgramPort = 15387;
constexpr int kCallerPort = 15388;

} // namespace

TEST(Wayland, TheProgramIsAWaylandClientThatRingsAnswersAndEnds) {
    QTemporaryDir root;
    Copy copy(root, QStringLiteral("a"),
              QStringLiteral("enableLocalAccount=1\r\nsourcePort=%1\r\nautoAnswer=\r\n")
                  .arg(kProgramPort));
    Weston weston(copy.home + QStringLiteral("/runtime"), QStringLiteral("wayland-tallux"));
    ASSERT_TRUE(weston.started()) << weston.log().toStdString();

    SessionBus bus;
    const QString address = bus.address();
    ASSERT_FALSE(address.isEmpty());
    NotificationServer notifications(true);
    QDBusConnection desktop = bus.connect(QStringLiteral("desktop"));
    ASSERT_TRUE(notifications.serveOn(desktop));

    // A Wayland session: no X server, no platform chosen for the program.
    copy.variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
    copy.variables.insert(QStringLiteral("DISPLAY"), QString());
    copy.variables.insert(QStringLiteral("WAYLAND_DISPLAY"), weston.socket());
    copy.variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
#ifdef __SANITIZE_ADDRESS__
    // Qt's window-frame plugin is unloaded at exit with a buffer still held,
    // which the leak check can no longer name or pass over; without it the
    // compositor leaves the windows unframed, which this test does not look at.
    copy.variables.insert(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"),
                          QStringLiteral("1"));
#endif
    QProcess* owner = copy.startOwner({}, true);

    const QString bundle = root.filePath(QStringLiteral("bundle.zip"));
    EXPECT_EQ(copy.run({QStringLiteral("/diagnostics"), bundle}).exitCode, 0);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(bundle); }));
    const auto files = zipEntries(bundle);
    ASSERT_TRUE(files.count(QStringLiteral("system.txt")));
    EXPECT_TRUE(files.at(QStringLiteral("system.txt")).contains("Window system: wayland"))
        << files.at(QStringLiteral("system.txt")).toStdString();

    SippPeer caller(QStringLiteral("caller_answered.xml"), kCallerPort,
                    {QStringLiteral("127.0.0.1:%1").arg(kProgramPort)},
                    {{QStringLiteral("user"), QStringLiteral("bob")},
                     {QStringLiteral("name"), QStringLiteral("Bob <b>Bold</b>")},
                     {QStringLiteral("headers"), {}},
                     {QStringLiteral("talk"), QStringLiteral("500")}});
    ASSERT_TRUE(processUntil([&] {
        return copy.records().contains(QStringLiteral("incoming: Bob <b>Bold</b>"));
    })) << copy.records().join(u'\n').toStdString();
    // The caller's name is plain text to a server that reads markup.
    EXPECT_TRUE(processUntil([&] { return !notifications.shown.isEmpty(); }));
    EXPECT_EQ(notifications.shown,
              QStringList{QStringLiteral("Chamada recebida: Bob &lt;b&gt;Bold&lt;/b&gt;\nbob")});
    EXPECT_EQ(copy.run({QStringLiteral("/answer")}).exitCode, 0);
    EXPECT_TRUE(processUntil([&] { return !caller.running(); }, 20000));
    EXPECT_TRUE(caller.succeeded(1000)) << caller.output().toStdString();

    EXPECT_EQ(copy.run({QStringLiteral("/exit")}).exitCode, 0);
    ASSERT_TRUE(owner->waitForFinished(15000));
    const QString errors = QString::fromLocal8Bit(owner->readAllStandardError());
    EXPECT_EQ(owner->exitCode(), 0) << errors.toStdString();
    for (const char* unwanted :
         {"qt.qpa.wayland", "does not support", "QObject::connect", "Could not connect", "xcb"})
        EXPECT_FALSE(errors.contains(QString::fromLatin1(unwanted), Qt::CaseInsensitive))
            << unwanted << "\n"
            << errors.toStdString();
}
