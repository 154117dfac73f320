// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/VCardText.h"

#include "app/LegacyText.h"

#include <QByteArray>
#include <QStringDecoder>

namespace tallux {

namespace {

// Longer names, or names with other characters, are no character set: they
// never reach the converter.
constexpr qsizetype kMaxCharsetName = 40;

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isCharsetName(QByteArrayView name) {
    if (name.isEmpty() || name.size() > kMaxCharsetName)
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_'))
            return false;
    return true;
}

} // namespace

QString escapeVCardText(QStringView text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u';' || c == u',') {
            escaped.append(u'\\').append(c);
        } else if (c == u'\r' || c == u'\n') {
            // A card has no way to tell CR LF from LF: both are one break.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            escaped.append(QStringLiteral("\\n"));
        } else if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F) {
            continue;
        } else {
            escaped.append(c);
        }
    }
    return escaped;
}

QString unescapeVCardText(QStringView value, bool version21) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            text.append(c);
            continue;
        }
        const QChar next = value[i + 1];
        if (next == u';' || (!version21 && (next == u'\\' || next == u','))) {
            text.append(next);
            ++i;
        } else if (!version21 && (next == u'n' || next == u'N')) {
            text.append(u'\n');
            ++i;
        } else {
            text.append(c);
        }
    }
    return text;
}

QStringList vCardComponents(QStringView value, bool version21) {
    QStringList components;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\') {
            ++i;
        } else if (value[i] == u';') {
            components.append(unescapeVCardText(value.sliced(start, i - start), version21));
            start = i + 1;
        }
    }
    components.append(unescapeVCardText(value.sliced(start), version21));
    return components;
}

QByteArray decodeQuotedPrintable(QByteArrayView bytes) {
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '=' && i + 2 < bytes.size()) {
            const int high = hexDigit(bytes[i + 1]);
            const int low = hexDigit(bytes[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded.append(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.append(bytes[i]);
    }
    return decoded;
}

QString decodeVCardCharset(QByteArrayView bytes, QByteArrayView charset) {
    const QByteArray name = charset.toByteArray().toUpper();
    if (name.isEmpty()) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8(bytes);
        return utf8.hasError() ? decodeLegacy8Bit(bytes) : text;
    }
    if (name == "UTF-8" || name == "UTF8")
        return QString::fromUtf8(bytes);
    if (name == "ISO-8859-1" || name == "ISO8859-1" || name == "LATIN1" || name == "US-ASCII" ||
        name == "ASCII" || !isCharsetName(name))
        return QString::fromLatin1(bytes);
    return decodeCodePage(bytes, name.constData());
}

} // namespace tallux
