// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/LanguagePack.h"

#include "app/LegacyText.h"
#include "app/LocaleCodePage.h"
#include "app/MurmurHash2.h"

#include <QByteArray>
#include <QVarLengthArray>

#include <algorithm>

namespace tallux {

namespace {

constexpr qsizetype kMaxLanguageBytes = 63;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView withoutLeadingBlanks(QByteArrayView text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.sliced(i);
}

// Trims spaces and control characters at both ends.
QByteArrayView trimmedText(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // trimmed as if they were control characters.
    while (begin < end && quint8(text[begin]) <= ' ')
        ++begin;
    while (end > begin && quint8(text[end - 1]) <= ' ')
        --end;
    return text.sliced(begin, end - begin);
}

// Lines end at LF; carriage returns before it belong to the line end.
class LineReader {
public:
    explicit LineReader(QByteArrayView text) : m_text(text) {}

    // The line handed out is a view into the text, which must outlive it. "a\r\n\nb" gives "a", an
    // empty line and "b"; an LF at the very end adds no further empty line.
    bool next(QByteArrayView& line) {
        if (m_pos >= m_text.size())
            return false;
        qsizetype end = m_text.indexOf('\n', m_pos);
        const qsizetype nextPos = end < 0 ? m_text.size() : end + 1;
        if (end < 0)
            end = m_text.size();
        while (end > m_pos && m_text[end - 1] == '\r')
            --end;
        line = m_text.sliced(m_pos, end - m_pos);
        m_pos = nextPos;
        return true;
    }

private:
    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

// \n, \r and \t stand for LF, CR and TAB; a backslash before any other
// character stands for that character. A backslash at the end stays.
QByteArray unescape(QByteArrayView line) {
    QByteArray out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            c = line[++i];
            if (c == 'n')
                c = '\n';
            else if (c == 'r')
                c = '\r';
            else if (c == 't')
                c = '\t';
        }
        out.append(c);
    }
    return out;
}

// Cuts to at most `limit` bytes without splitting a UTF-8 sequence.
QByteArrayView cutBytes(QByteArrayView text, qsizetype limit, bool utf8) {
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    // text[end] is the first byte left out; while it is a continuation byte, the cut lies inside a
    // character and moves back. With limit 63 and a two-byte character at offsets 62 and 63, end
    // drops to 62 and the whole character goes.
    while (utf8 && end > 0 && (quint8(text[end]) & 0xC0) == 0x80)
        --end;
    return text.first(end);
}

struct RawEntry {
    std::uint32_t hash;
    std::int32_t order;
    QByteArray text;
};

} // namespace

std::uint32_t languagePackHash(QByteArrayView key) {
    // murmurHash2 xors the seed with the length, so with this seed the hash state starts at 0 for
    // every key.
    return murmurHash2(key, std::uint32_t(key.size()));
}

const QString* LanguagePack::find(QStringView english) const {
    // Keys are hashed as bytes and lookups as the low bytes of the UTF-16
    // units, so only ASCII can match; anything else must not hit a key by
    // chance (U+0143 would otherwise look like "C").
    QVarLengthArray<char, 256> key(english.size());
    for (qsizetype i = 0; i < english.size(); ++i) {
        const char16_t c = english[i].unicode();
        if (c > 0x7F)
            return nullptr;
        key[i] = char(c);
    }
    const std::uint32_t hash = languagePackHash(QByteArrayView(key.data(), key.size()));
    // Among entries with equal hashes this lands on the lowest order, because the table is sorted
    // by hash and then order. The pointer returned below points into entries and is good only
    // while they stay unchanged.
    const auto first = std::lower_bound(
        entries.begin(), entries.end(), hash,
        [](const LanguagePackEntry& entry, std::uint32_t value) { return entry.hash < value; });
    if (first == entries.end() || first->hash != hash)
        return nullptr;
    return &first->translation;
}

LanguagePackResult parseLanguagePack(QByteArrayView bytes, LanguagePack& pack) {
    pack = LanguagePack();
    LineReader lines(bytes);
    QByteArrayView line;
    if (!lines.next(line))
        return kLanguagePackNotAPack;
    const QByteArrayView bom("\xEF\xBB\xBF");
    const bool utf8 = line.startsWith(bom);
    if (utf8)
        line = line.sliced(bom.size());
    if (trimmedText(line) != QByteArrayView("Language Pack"))
        return kLanguagePackNotAPack;

    const char* codePage = kLegacyCodePage;
    QByteArray language;
    const auto decode = [&](QByteArrayView text) {
        return utf8 ? QString::fromUtf8(text) : decodeCodePage(text, codePage);
    };

    bool entriesFollow = false;
    while (lines.next(line)) {
        const QByteArrayView start = withoutLeadingBlanks(line);
        if (start.isEmpty() || start.startsWith(';'))
            continue;
        if (start.startsWith('[')) {
            entriesFollow = true;
            break;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) {
            pack.language = decode(language);
            return kLanguagePackHeaderNoColon;
        }
        const QByteArrayView name = trimmedText(line.first(colon));
        const QByteArrayView value = trimmedText(line.sliced(colon + 1));
        if (name == QByteArrayView("Language")) {
            language = cutBytes(value, kMaxLanguageBytes, utf8).toByteArray();
        } else if (name == QByteArrayView("RTL")) {
            pack.rightToLeft = value == QByteArrayView("1");
        } else if (name == QByteArrayView("Locale")) {
            QByteArrayView digits = value;
            if (digits.startsWith("0x") || digits.startsWith("0X"))
                digits = digits.sliced(2);
            bool ok = false;
            const uint localeId = digits.toByteArray().toUInt(&ok, 16);
            if (ok && !digits.isEmpty()) {
                codePage = ansiCodePageOfLocale(localeId);
                pack.localeId = localeId;
            }
        }
    }
    pack.language = decode(language);

    std::vector<RawEntry> raw;
    std::int32_t order = 0;
    const auto takeLine = [&](QByteArrayView fileLine) {
        const QByteArrayView start = withoutLeadingBlanks(fileLine);
        if (start.isEmpty() || start.startsWith(';'))
            return;
        QByteArray text = unescape(fileLine);
        if (text.size() >= 2 && text.startsWith('[') && text.endsWith(']')) {
            // An entry followed directly by the next one has no translation.
            if (!raw.empty() && raw.back().text.isEmpty())
                raw.pop_back();
            const QByteArrayView key = QByteArrayView(text).sliced(1, text.size() - 2);
            raw.push_back({languagePackHash(key), ++order, {}});
            return;
        }
        if (raw.empty())
            return;
        QByteArray& translation = raw.back().text;
        if (!translation.isEmpty())
            translation.append('\n');
        translation.append(text);
    };
    if (entriesFollow) {
        takeLine(line);
        while (lines.next(line))
            takeLine(line);
    }
    if (!raw.empty() && raw.back().text.isEmpty())
        raw.pop_back();

    pack.entries.reserve(raw.size());
    for (const RawEntry& entry : raw)
        pack.entries.push_back({entry.hash, entry.order, decode(entry.text)});
    std::sort(pack.entries.begin(), pack.entries.end(),
              [](const LanguagePackEntry& a, const LanguagePackEntry& b) {
                  return a.hash != b.hash ? a.hash < b.hash : a.order < b.order;
              });
    return kLanguagePackLoaded;
}

} // namespace tallux
