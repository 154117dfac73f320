// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/RecordingName.h"

#include <QDir>

namespace tallux {

namespace {

// The text cut to at most `bytes` bytes of UTF-8, never inside a character.
QString withinBytes(const QString& text, qsizetype bytes) {
    // `used` counts UTF-8 bytes while `end` counts UTF-16 units, because the limit is in bytes but
    // the text is cut by units. A surrogate pair advances `end` by two and `used` by four.
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair =
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const char32_t code =
            pair ? QChar::surrogateToUcs4(text[end], text[end + 1]) : char32_t(text[end].unicode());
        // With a limit of 80 bytes, 26 euro signs of three bytes each make 78; the 27th would make
        // 81, so the loop stops and 26 remain.
        const qsizetype size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (used + size > bytes)
            break;
        used += size;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

} // namespace

QString recordingFileName(const QDateTime& when, const QString& remoteUser, bool incoming,
                          const QString& account) {
    QString name = when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'-' +
                   withinBytes(remoteUser, kMaxNamePartBytes) + u'-' +
                   (incoming ? QStringLiteral("incoming") : QStringLiteral("outgoing")) + u'-' +
                   withinBytes(account, kMaxNamePartBytes);
    // Replacement runs after the parts are cut and joined. Each replaced character and "_" take
    // one byte, so the byte limits still hold.
    static const QString kReplaced = QStringLiteral("/\\?%*:|\"<>. ");
    for (QChar& c : name) {
        if (kReplaced.contains(c))
            c = u'_';
    }
    return name;
}

QString recordingFolder(const QString& recordingPath, const QString& base) {
    if (QDir::isAbsolutePath(recordingPath))
        return QDir::cleanPath(recordingPath);
    // "calls/" in "/data" gives "/data/calls"; an empty path gives the base folder itself.
    return QDir::cleanPath(base + u'/' + recordingPath);
}

} // namespace tallux
