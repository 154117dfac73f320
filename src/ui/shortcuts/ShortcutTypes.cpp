// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shortcuts/ShortcutTypes.h"

#include "app/Translate.h"

#include <QStringList>

namespace tallux {

int shortcutTypeIndex(const QString& key) {
    for (size_t i = 0; i < kShortcutTypes.size(); ++i)
        if (key == QLatin1String(kShortcutTypes[i].key))
            return int(i);
    return -1;
}

QString shortcutTypeLabel(int index) {
    if (index < 0 || index >= int(kShortcutTypes.size()))
        return {};
    QStringList halves = QString::fromLatin1(kShortcutTypes[size_t(index)].label).split(u'/');
    for (QString& half : halves)
        half = translate(half);
    return halves.join(QStringLiteral(" / "));
}

QString resolveShortcutType(const QString& type, bool inCall) {
    static const struct {
        const char16_t* combined;
        const char16_t* inCall;
    } kCombined[] = {{u"callOrBT", u"transfer"},
                     {u"callOrAT", u"attendedTransfer"},
                     {u"callOrConference", u"conference"}};
    for (const auto& entry : kCombined)
        if (type == QStringView(entry.combined))
            return inCall ? QString::fromUtf16(entry.inCall) : QStringLiteral("call");
    return type;
}

} // namespace tallux
