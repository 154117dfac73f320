#include "data/DamagedFile.h"

#include <QDateTime>
#include <QFile>

namespace tallux {

QString moveAside(const QString& path) {
    const QString base = path + QStringLiteral(".bad-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFile::exists(target); ++n)
        target = base + u'-' + QString::number(n);
    if (QFile::rename(path, target))
        return target;
    if (!QFile::copy(path, target))
        return {};
    if (!QFile::remove(path)) {
        // The copy is safe, but the damaged file would still be found next time.
        QFile::remove(target);
        return {};
    }
    return target;
}

} // namespace tallux
