// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The support bundle's parts that need no window: the settings text without
// its secrets, the end of a log, and the archive itself, one .zip created
// open to its owner only (0600). Any thread.
#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace tallux {

struct DiagnosticsFile {
    QString name;    // inside the archive
    QByteArray data; // as it is stored
};

// The settings file's text with every password, the pass phrase and any
// password inside an address (scheme://user:password@host) taken out.
QString settingsWithoutSecrets(const QString& iniText);

// The settings file's text, whatever its encoding (UTF-16 with its mark, or
// UTF-8).
QString settingsFileText(const QByteArray& bytes);

// The last `maxBytes` of a file, from the start of a line; empty when it
// cannot be read.
QByteArray fileTail(const QString& path, qint64 maxBytes);

// Writes the files into a new archive at `path`, replacing one there;
// `progress` hears 0-100 as the files go in. False, with `error` set and no
// archive left behind, when it fails.
bool writeDiagnosticsArchive(const QString& path, const std::vector<DiagnosticsFile>& files,
                             const std::function<void(int)>& progress, QString& error);

} // namespace tallux
