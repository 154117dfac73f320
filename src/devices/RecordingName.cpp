/*
 * Builds a recording's file name from the call's details and resolves the folder it goes in, both
 * as plain text without touching the disk.
 */
#include "devices/RecordingName.h"

#include <QDir>

namespace tallux {

QString recordingFileName(const QDateTime& when, const QString& remoteUser, bool incoming,
                          const QString& account) {
    QString name = when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'-' + remoteUser + u'-' +
                   (incoming ? QStringLiteral("incoming") : QStringLiteral("outgoing")) + u'-' +
                   account;
    static const QString kReplaced = QStringLiteral("/\\?%*:|\"<>. ");
    // The dot is replaced too, so an extension must be added after this call: a party "a.b"
    // becomes "a_b".
    for (QChar& c : name) {
        if (kReplaced.contains(c))
            c = u'_';
    }
    return name;
}

QString recordingFolder(const QString& recordingPath, const QString& base) {
    if (QDir::isAbsolutePath(recordingPath))
        return QDir::cleanPath(recordingPath);
    return QDir::cleanPath(base + u'/' + recordingPath);
}

} // namespace tallux
