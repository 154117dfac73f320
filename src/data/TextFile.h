// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A text file read or written line by line, with code-page handling: byte
// files in UTF-8 (byte-order mark optional) or another 8-bit code page, and
// UTF-16 little-endian files, which are recognised when reading.
// Opened by one caller for one operation and closed at its end; never shared.
// Any thread, one object per thread.
#include "platform/FileReplacement.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace tallux {

inline constexpr quint32 kCodePageUtf8 = 65001;

class TextFile {
public:
    enum class Mode { Read, Write };

    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Read: UTF-16 mode when the file starts with FF FE or its second byte is
    // 0 (UTF-16 text without mark); byte files are UTF-8.
    // Write: creates or replaces the file; UTF-8 with a byte-order mark. What
    // is written goes to a temporary file that replaces the old one at close,
    // so a failed write leaves the old file as it was.
    // False when the file cannot be opened.
    bool open(const QString& path, Mode mode);
    bool isOpen() const;
    // Reading: done. Writing: puts the file in place. False when any write
    // failed; the old file then stays.
    bool close();

    // One line without its LF (and a CR right before it). A last line without
    // LF counts; false at the end of the file or after a read error.
    bool readLine(QString& line);
    // The same, with its line end ("\n", "\r\n" or nothing at the end of the
    // file) in `lineEnd`.
    bool readLine(QString& line, QString& lineEnd);
    // Writes the byte-order mark first when the flag is on and nothing was
    // written yet. False when the file did not take the bytes.
    bool writeText(QStringView text);
    // Back to position 0; the next read skips a byte-order mark again.
    void seekToStart();

    bool isUtf16() const { return m_utf16; }
    void setUtf16(bool utf16) { m_utf16 = utf16; }
    quint32 codePage() const { return m_codePage; }
    void setCodePage(quint32 codePage) { m_codePage = codePage; }
    // Written for characters a code page other than UTF-8 cannot hold.
    char replacementCharacter() const { return m_replacement; }
    void setReplacementCharacter(char character) { m_replacement = character; }
    bool writesByteOrderMark() const { return m_writeByteOrderMark; }
    void setWriteByteOrderMark(bool on) { m_writeByteOrderMark = on; }
    bool byteOrderMarkSeen() const { return m_byteOrderMarkSeen; }

private:
    bool fillBuffer();
    void skipByteOrderMark();
    bool flushBuffer();
    QString decode(const char* data, qsizetype size, QString& lineEnd) const;
    QFileDevice* device();

    QFile m_reader;
    std::unique_ptr<FileReplacement> m_writer;
    Mode m_mode = Mode::Read;
    bool m_utf16 = false;
    quint32 m_codePage = kCodePageUtf8;
    char m_replacement = '#';
    bool m_writeByteOrderMark = false;
    bool m_byteOrderMarkSeen = false;
    bool m_atStart = true;
    bool m_failed = false;
    qint64 m_position = 0; // bytes consumed by reading, or written
    QByteArray m_buffer;   // read: bytes not consumed yet from m_bufferPos on; write: pending
    qsizetype m_bufferPos = 0;
    QByteArray m_pending; // a line that spans buffer fills
};

} // namespace tallux
