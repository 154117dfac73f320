// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/EmbeddedLanguagePack.h"

#include <QFile>

// The resource sits in a static library: its initialiser must be referenced
// or the linker drops it. Q_INIT_RESOURCE only works outside a namespace.
static int initLanguageResource() {
    Q_INIT_RESOURCE(language);
    return 0;
}

namespace tallux {

QByteArray embeddedLanguagePack() {
    static const int registered = initLanguageResource();
    Q_UNUSED(registered);
    QFile file(QStringLiteral(":/lang/PortugueseBR.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tallux
