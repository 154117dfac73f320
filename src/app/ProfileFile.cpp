// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ProfileFile.h"

#include "app/LegacyText.h"
#include "platform/FileReplacement.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tallux {

namespace {

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decodeFileBytes(const QByteArray& bytes) {
    // The bytes FF FE mark UTF-16LE; anything else is read as the legacy 8-bit code page.
    if (bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xFE) {
        // Code units are taken as they are: an odd trailing byte is dropped and
        // unpaired surrogates survive a later save unchanged.
        const qsizetype units = (bytes.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        const auto* data = reinterpret_cast<const uchar*>(bytes.constData() + 2);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));
        return text;
    }
    return decodeLegacy8Bit(bytes);
}

} // namespace

QByteArray utf16leWithMark(const QString& text) {
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.append(char(0xFF)).append(char(0xFE));
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

ProfileFile ProfileFile::load(const QString& path, FileState* state) {
    FileState ignored;
    FileState& result = state ? *state : ignored;
    const QFileInfo info(path);
    // The state is set ahead of each group of checks, so every early return already reports the
    // right reason.
    result = FileState::Missing;
    if (!info.exists())
        return {};
    result = FileState::Unreadable;
    // A pipe in its place would block the read for good.
    if (!info.isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    result = FileState::Read;
    return fromBytes(bytes);
}

ProfileFile ProfileFile::fromBytes(const QByteArray& bytes) {
    return parse(decodeFileBytes(bytes));
}

ProfileFile ProfileFile::parse(QStringView text) {
    ProfileFile doc;
    for (QStringView line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            // For "[Main]" close is 5 and mid(1, 4) gives "Main". Text after the bracket is
            // ignored, and without a closing bracket the rest of the line is the name.
            const QStringView name = close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
            doc.m_sections.push_back({name.trimmed().toString(), {}});
            continue;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        // Lines before the first section have nowhere to belong, so they are kept unparsed and
        // written back first.
        if (doc.m_sections.empty()) {
            if (!line.isEmpty())
                doc.m_preamble.push_back(line.toString());
            continue;
        }
        auto& lines = doc.m_sections.back().lines;
        // An equals sign at position 0 would give an empty key, which marks a raw line, so such a
        // line is kept raw. " a = b=c " splits at the first sign into "a" and "b=c"; blank lines
        // inside a section are dropped.
        if (equals > 0)
            lines.push_back({trimmed.left(equals).trimmed().toString(),
                             trimmed.mid(equals + 1).trimmed().toString(),
                             {}});
        else if (!trimmed.isEmpty())
            lines.push_back({{}, {}, line.toString()});
    }
    return doc;
}

QString ProfileFile::text() const {
    QString out;
    for (const QString& line : m_preamble)
        out += line + QStringLiteral("\r\n");
    for (const Section& section : m_sections) {
        out += u'[' + section.name + QStringLiteral("]\r\n");
        // Pairs are rebuilt without the blanks that stood around the equals sign, while raw lines
        // come back as they were read.
        for (const Line& line : section.lines)
            out += (line.key.isEmpty() ? line.raw : line.key + u'=' + line.value) +
                   QStringLiteral("\r\n");
    }
    return out;
}

bool ProfileFile::save(const QString& path) const {
    // The output is UTF-16 whatever the file was before, so a file read in the 8-bit code page
    // changes encoding on its first save.
    return replaceFile(path, utf16leWithMark(text()), FileReplacement::Access::OwnerOnly);
}

ProfileFile::Section* ProfileFile::find(QStringView section) {
    auto it = std::find_if(m_sections.begin(), m_sections.end(),
                           [&](const Section& s) { return sameName(s.name, section); });
    return it == m_sections.end() ? nullptr : &*it;
}

const ProfileFile::Section* ProfileFile::find(QStringView section) const {
    // The cast is harmless because the other overload changes nothing, and the result becomes
    // const again on return.
    return const_cast<ProfileFile*>(this)->find(section);
}

bool ProfileFile::hasSection(QStringView section) const {
    return find(section) != nullptr;
}

QStringList ProfileFile::sections() const {
    QStringList names;
    for (const Section& section : m_sections)
        names << section.name;
    return names;
}

QStringList ProfileFile::keys(QStringView section) const {
    QStringList names;
    if (const Section* s = find(section))
        for (const Line& line : s->lines)
            if (!line.key.isEmpty())
                names << line.key;
    return names;
}

std::optional<QString> ProfileFile::rawValue(QStringView section, QStringView key) const {
    if (const Section* s = find(section))
        for (const Line& line : s->lines)
            if (!line.key.isEmpty() && sameName(line.key, key))
                return line.value;
    return std::nullopt;
}

QString ProfileFile::read(QStringView section, QStringView key, const QString& defaultValue,
                          int maxLength) const {
    std::optional<QString> value = rawValue(section, key);
    if (!value)
        return defaultValue.left(maxLength);
    QStringView v(*value);
    // One pair of quotes is removed, which lets a value keep blanks at its ends. The size check
    // leaves a lone quote alone, and the length limit applies after the quotes are gone.
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    return v.left(maxLength).toString();
}

void ProfileFile::write(QStringView section, QStringView key, const QString& text) {
    // A line break inside a value would split it into lines of its own.
    QString value = text;
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    Section* s = find(section);
    if (!s) {
        m_sections.push_back({section.toString(), {}});
        // The pointer is taken after the section has been added, so it refers to the stored
        // element.
        s = &m_sections.back();
    }
    for (Line& line : s->lines) {
        // Stops at the first match, the same line rawValue returns; later duplicates of the key
        // stay as they are.
        if (!line.key.isEmpty() && sameName(line.key, key)) {
            line.value = value;
            return;
        }
    }
    s->lines.push_back({key.toString(), value, {}});
}

void ProfileFile::removeKey(QStringView section, QStringView key) {
    // Every duplicate of the key goes, or a later one would show through, but only within the
    // first section of that name.
    if (Section* s = find(section))
        std::erase_if(s->lines, [&](const Line& line) {
            return !line.key.isEmpty() && sameName(line.key, key);
        });
}

void ProfileFile::removeSection(QStringView section) {
    // Unlike removeKey, this covers all sections that share the name.
    std::erase_if(m_sections, [&](const Section& s) { return sameName(s.name, section); });
}

} // namespace tallux
