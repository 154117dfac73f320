// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/DamagedFile.h"

#include <QDateTime>
#include <QFile>

namespace tallux {

namespace {

bool moveFile(const QString& from, const QString& to) {
    if (QFile::rename(from, to))
        return true;
    if (!QFile::copy(from, to))
        return false;
    if (!QFile::remove(from)) {
        // The copy is safe, but the original would still be found next time.
        QFile::remove(to);
        return false;
    }
    return true;
}

} // namespace

QString moveAside(const QString& path, const QStringList& companionEndings) {
    const QString base = path + QStringLiteral(".bad-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    auto taken = [&companionEndings](const QString& name) {
        if (QFile::exists(name))
            return true;
        for (const QString& ending : companionEndings)
            if (QFile::exists(name + ending))
                return true;
        return false;
    };
    QString target = base;
    for (int n = 2; taken(target); ++n)
        target = base + u'-' + QString::number(n);

    // Companions first: a fresh file in the old place must never meet the
    // journal of the damaged one. All go, or none.
    QStringList moved;
    bool failed = false;
    for (const QString& ending : companionEndings) {
        if (!QFile::exists(path + ending))
            continue;
        if (!moveFile(path + ending, target + ending)) {
            failed = true;
            break;
        }
        moved << ending;
    }
    if (!failed && moveFile(path, target))
        return target;
    for (const QString& ending : moved)
        moveFile(target + ending, path + ending);
    return {};
}

} // namespace tallux
