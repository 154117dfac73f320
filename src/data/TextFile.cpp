// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/TextFile.h"

#include "app/LegacyText.h"

#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace tallux {

namespace {

// The size of one read, and the amount of pending output that triggers a write.
constexpr qsizetype kChunk = 64 * 1024;

// The name iconv knows the code page by: 1251 gives "CP1251".
QByteArray codePageName(quint32 codePage) {
    return "CP" + QByteArray::number(codePage);
}

// Encodes UTF-16 text in an 8-bit code page; characters it cannot hold become
// `replacement` (a surrogate pair counts as one character).
QByteArray encodeCodePage(QStringView text, quint32 codePage, char replacement) {
    // The byte order is named outright, and the input is built low byte first to match it,
    // whatever the order of the host.
    iconv_t cd = iconv_open(codePageName(codePage).constData(), "UTF-16LE");
    // Without a converter for the code page the text goes out as Latin-1, and `replacement` plays
    // no part.
    if (cd == iconv_t(-1))
        return text.toLatin1();
    QByteArray result;
    result.reserve(text.size());
    QByteArray input(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        input[2 * i] = char(text[i].unicode() & 0xFF);
        input[2 * i + 1] = char(text[i].unicode() >> 8);
    }
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    char out[4096];
    while (inLeft > 0) {
        char* outPtr = out;
        size_t outLeft = sizeof out;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Added before the result is examined: on an error `out` holds the characters converted
        // ahead of the bad one, and they must precede its replacement.
        result.append(out, qsizetype(sizeof out - outLeft));
        // E2BIG means only that `out` is full; the next round goes on from where `in` now points.
        if (rc != size_t(-1) || errno == E2BIG)
            continue;
        result.append(replacement);
        // iconv leaves `in` at the character it refused. With 10 input bytes and 6 left, that is
        // code unit 2.
        const qsizetype unit = (input.size() - qsizetype(inLeft)) / 2;
        const bool pair = unit + 1 < text.size() && text[unit].isHighSurrogate() &&
                          text[unit + 1].isLowSurrogate();
        // A pair is skipped whole, or its second half would give a second replacement. At least
        // one unit goes each time, so the loop ends.
        const size_t skip = std::min(inLeft, size_t(pair ? 4 : 2));
        in += skip;
        inLeft -= skip;
    }
    iconv_close(cd);
    return result;
}

} // namespace

TextFile::~TextFile() {
    // In write mode this also puts the file in place. A caller that must know whether that worked
    // calls close() itself.
    close();
}

bool TextFile::open(const QString& path, Mode mode) {
    // A file still open is finished first; its outcome is not reported, as m_failed is reset
    // below.
    close();
    // All settings but the replacement character return to their defaults, so setUtf16,
    // setCodePage and setWriteByteOrderMark have to be called after open().
    m_mode = mode;
    m_utf16 = false;
    m_codePage = kCodePageUtf8;
    m_byteOrderMarkSeen = false;
    m_atStart = true;
    m_failed = false;
    m_position = 0;
    m_buffer.clear();
    m_bufferPos = 0;
    m_pending.clear();
    if (mode == Mode::Write) {
        m_writeByteOrderMark = true;
        m_writer = std::make_unique<FileReplacement>(path);
        if (m_writer->open())
            return true;
        m_writer.reset();
        return false;
    }
    m_writeByteOrderMark = false;
    m_reader.setFileName(path);
    // Unbuffered, since m_buffer already holds the file in large pieces.
    if (!m_reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // "A" in UTF-16 without a mark is 41 00, and its zero second byte decides. A file of fewer
    // than two bytes stays a byte file.
    char head[2];
    if (m_reader.read(head, 2) == 2)
        m_utf16 = (quint8(head[0]) == 0xFF && quint8(head[1]) == 0xFE) || head[1] == 0;
    // The two bytes are read again with the text, so that skipByteOrderMark finds the mark.
    m_reader.seek(0);
    return true;
}

bool TextFile::isOpen() const {
    return m_reader.isOpen() || (m_writer && m_writer->isOpen());
}

QFileDevice* TextFile::device() {
    if (m_mode == Mode::Write)
        return m_writer && m_writer->isOpen() ? &m_writer->device() : nullptr;
    return m_reader.isOpen() ? &m_reader : nullptr;
}

bool TextFile::close() {
    // m_failed lasts until the next open, so a repeated close gives the same result as the first.
    if (!isOpen())
        return !m_failed;
    if (m_mode == Mode::Write) {
        // The last bytes must reach the temporary file before the commit. If this or an earlier
        // write failed, the temporary file is discarded and the old one stays.
        flushBuffer();
        if (m_failed)
            m_writer->discard();
        else if (!m_writer->commit())
            m_failed = true;
        m_writer.reset();
    } else {
        m_reader.close();
    }
    m_buffer.clear();
    m_pending.clear();
    m_bufferPos = 0;
    return !m_failed;
}

bool TextFile::fillBuffer() {
    if (m_failed || !m_reader.isOpen())
        return false;
    m_buffer.resize(kChunk);
    const qint64 got = m_reader.read(m_buffer.data(), kChunk);
    // A read error is remembered: later fills give false at once, and close() reports it. The end
    // of the file also gives false but sets no failure.
    if (got < 0)
        m_failed = true;
    m_buffer.resize(got > 0 ? qsizetype(got) : 0);
    m_bufferPos = 0;
    return got > 0;
}

void TextFile::skipByteOrderMark() {
    // The mark looked for follows the mode and code page in force at the first read, not those
    // found by open(). Other code pages have none.
    const QByteArray mark = m_utf16                       ? QByteArray("\xFF\xFE", 2)
                            : m_codePage == kCodePageUtf8 ? QByteArray("\xEF\xBB\xBF", 3)
                                                          : QByteArray();
    if (mark.isEmpty())
        return;
    // The mark may straddle the first fill only for files shorter than it.
    while (m_buffer.size() - m_bufferPos < mark.size()) {
        // fillBuffer overwrites the buffer, so the bytes in hand are saved and put in front again.
        // For the two-byte file "Hi" the second fill finds the end, and "Hi" is restored as text.
        QByteArray rest = m_buffer.mid(m_bufferPos);
        if (!fillBuffer()) {
            m_buffer = rest;
            m_bufferPos = 0;
            break;
        }
        m_buffer.prepend(rest);
    }
    // The mark counts as consumed bytes: after a UTF-8 mark m_position is 3.
    if (QByteArrayView(m_buffer).sliced(m_bufferPos).startsWith(mark)) {
        m_bufferPos += mark.size();
        m_position += mark.size();
        m_byteOrderMarkSeen = true;
    }
}

bool TextFile::readLine(QString& line) {
    QString lineEnd;
    return readLine(line, lineEnd);
}

bool TextFile::readLine(QString& line, QString& lineEnd) {
    if (!m_reader.isOpen() || m_mode != Mode::Read)
        return false;
    // True for the first line after open() or seekToStart() only.
    if (m_atStart && m_position == 0)
        skipByteOrderMark();
    m_atStart = false;

    m_pending.clear();
    for (;;) {
        // When no more bytes come, what m_pending holds is the last line, one without LF.
        if (m_bufferPos >= m_buffer.size() && !fillBuffer())
            break;
        // Points into m_buffer, so it is valid only until the next fill; the line is decoded or
        // copied before that.
        const char* data = m_buffer.constData() + m_bufferPos;
        const qsizetype available = m_buffer.size() - m_bufferPos;
        qsizetype end = -1;
        if (!m_utf16) {
            if (const void* lf = std::memchr(data, '\n', size_t(available)))
                end = static_cast<const char*>(lf) - data + 1;
        } else if (m_pending.size() % 2 == 1) {
            // The first byte here completes the code unit begun in the last fill.
            if (m_pending.back() == '\n' && data[0] == 0)
                end = 1;
            // `end` is the offset just past the LF. After an odd number of pending bytes the code
            // units of this fill begin at offset 1.
            for (qsizetype i = 1; end < 0 && i + 1 < available; i += 2)
                if (data[i] == '\n' && data[i + 1] == 0)
                    end = i + 2;
        } else {
            // Two bytes at a time, because 0A 00 may also lie across two units: U+0A41 and U+0400
            // are stored as 41 0A 00 04, which holds no line feed.
            for (qsizetype i = 0; end < 0 && i + 1 < available; i += 2)
                if (data[i] == '\n' && data[i + 1] == 0)
                    end = i + 2;
        }
        if (end >= 0) {
            m_bufferPos += end;
            m_position += end;
            // A line that lies within one fill is decoded straight from the buffer, without a
            // copy.
            if (m_pending.isEmpty()) {
                line = decode(data, end, lineEnd);
                return true;
            }
            m_pending.append(data, end);
            line = decode(m_pending.constData(), m_pending.size(), lineEnd);
            m_pending.clear();
            return true;
        }
        // The fill has no line end, so its rest is kept before the next one overwrites it. A long
        // line may gather several fills.
        m_pending.append(data, available);
        m_bufferPos += available;
        m_position += available;
    }
    // A file that ends with LF gives no extra empty line.
    if (m_pending.isEmpty())
        return false;
    line = decode(m_pending.constData(), m_pending.size(), lineEnd);
    m_pending.clear();
    return true;
}

QString TextFile::decode(const char* data, qsizetype size, QString& lineEnd) const {
    lineEnd.clear();
    if (m_utf16) {
        qsizetype units = size / 2; // an odd last byte at the end of the file is dropped
        const auto* bytes = reinterpret_cast<const uchar*>(data);
        // Built from single bytes, so neither the host's byte order nor the alignment of `data`
        // matters.
        auto unitAt = [bytes](qsizetype i) {
            return char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
        };
        // The LF goes first and a CR only right before it: "a\r\n" shrinks from 3 units to 1. A CR
        // elsewhere stays in the text.
        if (units > 0 && unitAt(units - 1) == u'\n') {
            --units;
            lineEnd = QStringLiteral("\n");
            if (units > 0 && unitAt(units - 1) == u'\r') {
                --units;
                lineEnd = QStringLiteral("\r\n");
            }
        }
        QString text(units, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < units; ++i)
            out[i] = unitAt(i);
        return text;
    }
    if (size > 0 && data[size - 1] == '\n') {
        --size;
        lineEnd = QStringLiteral("\n");
        if (size > 0 && data[size - 1] == '\r') {
            --size;
            lineEnd = QStringLiteral("\r\n");
        }
    }
    if (m_codePage == kCodePageUtf8) {
        // Only the mark at the start of the file is skipped (above); one at the
        // start of a later line is text.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                        QStringConverter::Flag::ConvertInitialBom);
        return utf8.decode(QByteArrayView(data, size));
    }
    return decodeCodePage(QByteArrayView(data, size), codePageName(m_codePage).constData());
}

bool TextFile::flushBuffer() {
    if (m_buffer.isEmpty())
        return !m_failed;
    // A short write counts as a failure. After one, nothing more is written, and the buffer is
    // still emptied so that it does not grow.
    if (m_failed || m_writer->device().write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

bool TextFile::writeText(QStringView text) {
    if (!m_writer || !m_writer->isOpen() || m_mode != Mode::Write)
        return false;
    const qsizetype before = m_buffer.size();
    // The mark itself moves m_position off 0, so it is written once, even when the first text is
    // empty. Code pages other than UTF-8 get none.
    if (m_writeByteOrderMark && m_position == 0) {
        if (m_utf16)
            m_buffer.append("\xFF\xFE", 2);
        else if (m_codePage == kCodePageUtf8)
            m_buffer.append("\xEF\xBB\xBF", 3);
    }
    if (m_utf16) {
        for (QChar c : text) {
            m_buffer.append(char(c.unicode() & 0xFF));
            m_buffer.append(char(c.unicode() >> 8));
        }
    } else if (m_codePage == kCodePageUtf8) {
        m_buffer.append(text.toUtf8());
    } else {
        m_buffer.append(encodeCodePage(text, m_codePage, m_replacement));
    }
    // Counts the bytes handed over, mark included, whether still in the buffer or in the file.
    m_position += m_buffer.size() - before;
    // Until the buffer reaches kChunk nothing is written, so true may mean only that the text was
    // taken; a later error shows in close().
    if (m_buffer.size() >= kChunk)
        flushBuffer();
    return !m_failed;
}

void TextFile::seekToStart() {
    QFileDevice* file = device();
    if (!file)
        return;
    // Pending output belongs at the old position and must be written before the seek. Bytes read
    // ahead are simply dropped.
    if (m_mode == Mode::Write)
        flushBuffer();
    else
        m_buffer.clear();
    m_bufferPos = 0;
    m_pending.clear();
    if (!file->seek(0))
        m_failed = true;
    // With both reset, the next read looks for a mark again, and the next write puts one out again
    // if the flag is on.
    m_position = 0;
    m_atStart = true;
}

} // namespace tallux
