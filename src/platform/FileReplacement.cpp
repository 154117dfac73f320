// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/FileReplacement.h"

#include "platform/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tallux {

FileReplacement::FileReplacement(const QString& path, Access access)
    : m_path(path), m_access(access) {}

FileReplacement::~FileReplacement() {
    discard();
}

bool FileReplacement::open() {
    discard();
    const QFileInfo target(m_path);
    // Renaming over a device or a pipe would put a plain file in its place.
    m_direct = target.exists() && !target.isFile() && !target.isDir();
    if (m_direct) {
        m_file = std::make_unique<QFile>(m_path);
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            m_file.reset();
            return false;
        }
        return true;
    }
    auto file = std::make_unique<QSaveFile>(m_path);
    // Unbuffered: a write that fails only when a buffer is flushed at the end
    // goes unnoticed by the commit, which would then put a cut file in place.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // The temporary file takes the final mode before it holds anything.
    if (m_access == Access::OwnerOnly && !file->setPermissions(kOwnerOnly))
        return false;
    m_file = std::move(file);
    return true;
}

bool FileReplacement::isOpen() const {
    return m_file && m_file->isOpen();
}

bool FileReplacement::commit() {
    if (!isOpen())
        return false;
    if (!m_file->flush() || m_file->error() != QFileDevice::NoError) {
        discard();
        return false;
    }
    bool done = true;
    if (m_direct)
        m_file->close();
    else
        done = static_cast<QSaveFile&>(*m_file).commit();
    m_file.reset();
    return done;
}

void FileReplacement::discard() {
    if (!m_file)
        return;
    if (!m_direct)
        static_cast<QSaveFile&>(*m_file).cancelWriting();
    m_file.reset(); // an unfinished QSaveFile removes its temporary file
}

bool replaceFile(const QString& path, QByteArrayView bytes, FileReplacement::Access access) {
    FileReplacement file(path, access);
    return file.open() && file.device().write(bytes.data(), bytes.size()) == bytes.size() &&
           file.commit();
}

} // namespace tallux
