// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Small file helpers shared by the data tests.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace tallux::test {

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed assertion ends just this function; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened and an empty file give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray utf16le(const QString& text, bool withMark) {
    QByteArray bytes = withMark ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Bytes that look like nothing in particular, the same on every run.
inline QByteArray noise(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps modulo 2^32; the top byte is taken because the low bits repeat
        // in short cycles.
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

inline QString fixture(const char* name) {
    return QStringLiteral(TALLUX_FIXTURES "/data/") + QString::fromLatin1(name);
}

} // namespace tallux::test
