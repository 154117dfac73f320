// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Fingerprint.h"

#include <QRegularExpression>

namespace tallux {

QString normalisedFingerprint(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9A-F]{2}:){31}[0-9A-F]{2}$"));
    const QString upper = text.trimmed().toUpper();
    return form.match(upper).hasMatch() ? upper : QString();
}

} // namespace tallux
