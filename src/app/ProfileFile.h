// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The section/key settings file, read and written the way the classic profile
// functions do: UTF-16LE with a byte-order mark, "[Section]" lines and
// "key=value" lines, section and key names compared without case, lines the
// parser does not understand kept as they are.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tallux {

// Text as the settings file stores it: the UTF-16LE byte-order mark, then the
// code units little-endian.
QByteArray utf16leWithMark(const QString& text);

class ProfileFile {
public:
    enum class FileState {
        Missing,    // there is no such file
        Unreadable, // it exists, but is no regular file or cannot be read
        Read,
    };

    // Reads the file. A missing or unreadable file gives an empty document,
    // `state` (when given) says which; a file without the UTF-16 byte-order
    // mark is read as legacy 8-bit text.
    static ProfileFile load(const QString& path, FileState* state = nullptr);
    static ProfileFile parse(QStringView text);
    // The document in a file's bytes, decoded as load does.
    static ProfileFile fromBytes(const QByteArray& bytes);

    // The text of the document, lines ending in CR LF.
    QString text() const;
    // Byte-order mark plus text, replacing the file in one step; the file is
    // open to its owner alone (it holds account passwords).
    bool save(const QString& path) const;

    bool hasSection(QStringView section) const;
    QStringList sections() const;
    QStringList keys(QStringView section) const;

    // The value as stored (spaces around it trimmed), if the key exists.
    std::optional<QString> rawValue(QStringView section, QStringView key) const;
    // Profile reading: missing key gives the default; a value enclosed in
    // double quotes loses them; the result is cut at maxLength characters.
    QString read(QStringView section, QStringView key, const QString& defaultValue = {},
                 int maxLength = 255) const;

    // Adds or replaces; a new key goes to the end of its section, a new section
    // to the end of the file.
    void write(QStringView section, QStringView key, const QString& value);
    void removeKey(QStringView section, QStringView key);
    void removeSection(QStringView section);

private:
    struct Line {
        QString key; // empty for lines that are not entries
        QString value;
        QString raw; // the line as read, for lines that are not entries
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };
    Section* find(QStringView section);
    const Section* find(QStringView section) const;

    std::vector<QString> m_preamble; // lines before the first section
    std::vector<Section> m_sections;
};

} // namespace tallux
