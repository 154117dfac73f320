// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What every fuzz target shares: the input as Qt types, splitting one input
// into several texts, a scratch file for readers that only take a path, and
// silence for whatever the readers log.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace tallux::fuzz {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The part before the first `separator` and the rest; all of it is the first
// part when there is no separator.
inline std::pair<QByteArray, QByteArray> splitAt(const QByteArray& bytes,
                                                 const QByteArray& separator) {
    const qsizetype at = bytes.indexOf(separator);
    if (at < 0)
        return {bytes, {}};
    return {bytes.left(at), bytes.mid(at + separator.size())};
}

// Readers log through Qt; a fuzz run prints only libFuzzer's own lines.
inline void silenceLogs() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// One file in a private temporary folder, removed when the process ends.
class ScratchFile {
public:
    explicit ScratchFile(const char* name) : m_path(m_dir.filePath(QString::fromLatin1(name))) {
        if (!m_dir.isValid())
            std::abort();
    }
    // Replaces the file's content; the reader then opens `path()`.
    const QString& write(const QByteArray& bytes) {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::abort();
        return m_path;
    }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace tallux::fuzz
