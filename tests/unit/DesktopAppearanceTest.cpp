// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's light or dark preference, read from its portal and followed
// while the program runs: a portal of the test's own on a bus of its own.
#include "platform/DesktopAppearance.h"

#include "../support/FakePortal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

using namespace tallux;

TEST(DesktopAppearance, FollowsThePortalsColorScheme) {
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    ASSERT_TRUE(bus.waitForReadyRead(5000)) << "no dbus-daemon";
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    // Before the first use of the session bus in this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    QDBusConnection portalBus = QDBusConnection::connectToBus(address, QStringLiteral("portal"));
    ASSERT_TRUE(portalBus.isConnected());
    // The portal answers from a thread of its own, as another process would:
    // the program's question blocks its own thread.
    QThread serving;
    serving.start();
    QObject context;
    context.moveToThread(&serving);
    std::unique_ptr<tallux::testing::FakePortal> portal;
    QMetaObject::invokeMethod(
        &context, [&] { portal = std::make_unique<tallux::testing::FakePortal>(portalBus, 1); },
        Qt::BlockingQueuedConnection);

    DesktopAppearance appearance;
    EXPECT_EQ(appearance.prefersDark(), std::optional<bool>(true));
    QList<bool> changes;
    QObject::connect(&appearance, &DesktopAppearance::prefersDarkChanged,
                     [&](bool dark) { changes << dark; });
    portal->setScheme(2);
    QElapsedTimer clock;
    clock.start();
    while (changes.isEmpty() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    EXPECT_EQ(changes, QList<bool>{false});
    EXPECT_EQ(appearance.prefersDark(), std::optional<bool>(false));

    QMetaObject::invokeMethod(
        &context, [&] { portal.reset(); }, Qt::BlockingQueuedConnection);
    serving.quit();
    serving.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    bus.kill();
    bus.waitForFinished(5000);
}

TEST(DesktopAppearance, ColorSchemeValues) {
    EXPECT_FALSE(colorSchemeIsDark(0)); // no preference
    EXPECT_TRUE(colorSchemeIsDark(1));
    EXPECT_FALSE(colorSchemeIsDark(2));
}
