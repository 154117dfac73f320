// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/DiagnosticsArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>

#include <zip.h>

#include <memory>

namespace tallux {

namespace {

const QString kRemoved = QStringLiteral("(removed)");

bool secretKey(QStringView key) {
    return key.compare(u"password", Qt::CaseInsensitive) == 0 ||
           key.compare(u"passPhrase", Qt::CaseInsensitive) == 0;
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

QString zipErrorText(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

// The archive in memory: libzip writes it into the buffer source.
bool buildArchive(const std::vector<DiagnosticsFile>& files,
                  const std::function<void(int)>& progress, QByteArray& out, QString& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (!buffer) {
        error = zipErrorText(&zipError);
        return false;
    }
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open_from_source(buffer, ZIP_TRUNCATE, &zipError));
    if (!archive) {
        error = zipErrorText(&zipError);
        zip_source_free(buffer);
        return false;
    }
    zip_source_keep(buffer); // it outlives the archive, which fills it
    int done = 0;
    for (const DiagnosticsFile& file : files) {
        zip_source_t* data = zip_source_buffer(archive.get(), file.data.constData(),
                                               zip_uint64_t(file.data.size()), 0);
        if (!data || zip_file_add(archive.get(), file.name.toUtf8().constData(), data,
                                  ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            error = QString::fromUtf8(zip_strerror(archive.get()));
            zip_source_free(data);
            zip_source_free(buffer);
            return false;
        }
        if (progress)
            progress(++done * 90 / int(files.size()));
    }
    if (zip_close(archive.get()) != 0) {
        error = QString::fromUtf8(zip_strerror(archive.get()));
        zip_source_free(buffer);
        return false;
    }
    archive.release(); // closed
    bool read = zip_source_open(buffer) == 0;
    if (read) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        out.resize(qsizetype(size > 0 ? size : 0));
        read = size >= 0 && zip_source_read(buffer, out.data(), zip_uint64_t(size)) == size;
        zip_source_close(buffer);
    }
    if (!read)
        error = QStringLiteral("the archive could not be read back");
    zip_source_free(buffer);
    return read;
}

} // namespace

QString settingsWithoutSecrets(const QString& iniText) {
    static const QRegularExpression addressPassword(QStringLiteral("(://[^:/@\\s]*):[^@/\\s]*@"));
    QStringList lines = iniText.split(u'\n');
    for (QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !line.startsWith(u';') && !line.startsWith(u'[')) {
            const QStringView key = QStringView(line).first(equals).trimmed();
            if (secretKey(key)) {
                const bool crlf = line.endsWith(u'\r');
                line =
                    line.first(equals + 1) + kRemoved + (crlf ? QStringLiteral("\r") : QString());
                continue;
            }
        }
        line.replace(addressPassword, QStringLiteral("\\1:") + kRemoved + u'@');
    }
    return lines.join(u'\n');
}

QString settingsFileText(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

QByteArray fileTail(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size <= maxBytes)
        return file.readAll();
    file.seek(size - maxBytes);
    QByteArray tail = file.read(maxBytes);
    // Starts at a line, not inside one.
    const qsizetype lineEnd = tail.indexOf('\n');
    return lineEnd >= 0 ? tail.mid(lineEnd + 1) : tail;
}

bool writeDiagnosticsArchive(const QString& path, const std::vector<DiagnosticsFile>& files,
                             const std::function<void(int)>& progress, QString& error) {
    QByteArray archive;
    if (!buildArchive(files, progress, archive, error))
        return false;
    // A temporary file is made open to its owner alone (0600) before anything
    // is in it, and takes the archive's name only once it is whole.
    QTemporaryFile file(
        QFileInfo(path).absoluteDir().filePath(QStringLiteral(".diagnostics-XXXXXX")));
    if (!file.open() || file.write(archive) != archive.size() || !file.flush()) {
        error = file.errorString();
        return false;
    }
    QFile::remove(path);
    file.setAutoRemove(false);
    if (!file.rename(path)) {
        error = file.errorString();
        file.remove();
        return false;
    }
    if (progress)
        progress(100);
    return true;
}

} // namespace tallux
