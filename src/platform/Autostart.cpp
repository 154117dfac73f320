// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tallux {

namespace {

// Quoting of the Exec key of desktop entries: a quoted argument escapes
// '"', '`', '$' and '\' with a backslash.
QString quoteExecArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        // The backslash goes in before the character: /opt/a$b becomes "/opt/a\$b", with the
        // quotes included.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

} // namespace

QString autostartEntryPath(const QString& name) {
    // The lower-cased name keeps writing, checking and removing on one file: TALLUX and tallux
    // both give tallux.desktop.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + name.toLower() + QStringLiteral(".desktop");
}

bool autostartEntryStarts(const QString& name, const QString& executable) {
    QFile file(autostartEntryPath(name));
    // An empty path must be refused here, because every text contains the empty string and any
    // entry would match.
    if (executable.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QString entry = QString::fromUtf8(file.readAll()).toLower();
    // The plain path is also found inside its quotes. The quoted form is needed when escaping
    // changed the path, as with a $ in a folder name.
    return entry.contains(executable.toLower()) ||
           entry.contains(quoteExecArgument(executable).toLower());
}

bool setAutostartEntry(bool enable, const QString& name, const QString& executable,
                       const QString& argument) {
    const QString path = autostartEntryPath(name);
    // Removing an entry that does not exist counts as success.
    if (!enable)
        return !QFile::exists(path) || QFile::remove(path);
    // QSaveFile does not create folders, and a fresh account may have no autostart folder yet.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString exec = quoteExecArgument(executable);
    // The argument is appended without quotes, so a space in it separates two arguments.
    if (!argument.isEmpty())
        exec += u' ' + argument;
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name +
                          QStringLiteral("\nExec=") + exec +
                          QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    file.write(entry.toUtf8());
    // The text goes to a temporary file that replaces the entry only here; an earlier failed write
    // also makes commit() return false.
    return file.commit();
}

} // namespace tallux
