// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The files of a zip archive by name, decompressed, for tests that look into
// archives the program wrote. Empty when it cannot be opened.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <map>

#include <zip.h>

namespace tallux::testing {

inline std::map<QString, QByteArray> zipEntries(const QString& path) {
    std::map<QString, QByteArray> files;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return files;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray data(qsizetype(stat.size), '\0');
        if (zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            zip_fread(file, data.data(), stat.size);
            zip_fclose(file);
        }
        files[QString::fromUtf8(stat.name)] = data;
    }
    zip_close(archive);
    return files;
}

} // namespace tallux::testing
