// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Writing a file so that a failed write never costs the old one: a regular
// file (or a new one) is written beside it under a temporary name and renamed
// over it only once every byte arrived; an existing special file (a device, a
// pipe) is written directly and never replaced. One object per write; any
// thread.
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <memory>

namespace tallux {

class FileReplacement {
public:
    enum class Access {
        Kept,      // a replaced file keeps its mode; a new one gets the usual one
        OwnerOnly, // the file ends up open to its owner alone (0600)
    };

    explicit FileReplacement(const QString& path, Access access = Access::Kept);
    // An open replacement that was not committed is discarded.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False when the file cannot be written (a folder, a missing folder, no
    // right to write there).
    bool open();
    bool isOpen() const;
    // The device to write to (and seek in) between open and commit.
    QFileDevice& device() { return *m_file; }
    // Puts the new content in place. False when any write failed or the
    // rename was refused; the old file is then as it was.
    bool commit();
    // Drops what was written; the old file stays.
    void discard();

private:
    QString m_path;
    Access m_access;
    std::unique_ptr<QFileDevice> m_file;
    bool m_direct = false; // a special file, written in place
};

// Replaces the file with these bytes in one step (see above).
bool replaceFile(const QString& path, QByteArrayView bytes,
                 FileReplacement::Access access = FileReplacement::Access::Kept);

} // namespace tallux
