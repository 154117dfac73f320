// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tallux {

namespace {

// The slash is added only where it is missing, so "/home/u/.config" and "/home/u/.config/" with
// brand "B" both give "/home/u/.config/B/", ready for a file name.
QString withBrand(QString base, const QString& brand) {
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + brand + u'/';
}

} // namespace

QString executablePath() {
    // The kernel's link names the executable even when argv[0] does not.
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString roamingAppDataDir(const QString& brand) {
    return withBrand(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                     brand);
}

QString localAppDataDir(const QString& brand) {
    return withBrand(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), brand);
}

QString desktopDir() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString installLocation() {
    return QDir::cleanPath(QStringLiteral(TALLUX_INSTALL_BINDIR));
}

// "/usr/bin" gives true, "/usr/local/bin" and "/opt/app" give false.
bool installLocationIsPackaged(const QString& location) {
    return location.startsWith(QStringLiteral("/usr/")) &&
           !location.startsWith(QStringLiteral("/usr/local/"));
}

} // namespace tallux
