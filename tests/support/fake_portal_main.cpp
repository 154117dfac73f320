// SPDX-License-Identifier: GPL-2.0-or-later
// A desktop portal saying "dark" (or "light") on the session bus, for the
// screenshots: `tallux_fake_portal dark|light`; it runs until killed.
#include "FakePortal.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const bool dark = argc < 2 || QByteArray(argv[1]) != "light";
    tallux::testing::FakePortal portal(QDBusConnection::sessionBus(), dark ? 1 : 2);
    return application.exec();
}
