// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CallLogListRules.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace tallux {

namespace {

// The locale's short time form, with seconds when it has none: two calls a
// minute apart must not look alike.
QString timeFormat() {
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    if (!format.contains(u's')) {
        // The seconds go right after the minutes, not at the end, so "h:mm AP" becomes "h:mm:ss
        // AP". A format without "mm" stays as it is.
        const qsizetype minutes = format.indexOf(QStringLiteral("mm"));
        if (minutes >= 0)
            format.insert(minutes + 2, QStringLiteral(":ss"));
    }
    return format;
}

int compareTexts(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace

QString callDurationText(int seconds) {
    if (seconds <= 0)
        return {};
    // 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as "1:02:05"; 65 seconds
    // give "1:05". The leading part is not padded.
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 % 60;
    const int rest = seconds % 60;
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

QString callTimeText(qint64 time, const QDate& today) {
    const QString format = timeFormat();
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time);
    const QLocale locale;
    if (local.date() == today)
        return locale.toString(local.time(), format);
    return locale.toString(local.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(local.time(), format);
}

QString callLogCellText(const CallLogEntry& entry, int column, const QDate& today) {
    switch (column) {
    case kCallLogName:
        return entry.name;
    case kCallLogNumber:
        return entry.number;
    case kCallLogTime:
        return callTimeText(entry.time, today);
    case kCallLogDuration:
        return callDurationText(entry.duration);
    case kCallLogInfo:
        return entry.info;
    default:
        return {};
    }
}

// Only the pointers change places; the entries stay where they are and must outlive the rows.
void sortCallLogRows(std::vector<const CallLogEntry*>& rows, int column, bool ascending) {
    auto primary = [column](const CallLogEntry& a, const CallLogEntry& b) -> int {
        switch (column) {
        case kCallLogTime:
            // Compared rather than subtracted, since a 64-bit difference may not fit the int
            // result.
            return a.time < b.time ? -1 : a.time > b.time ? 1 : 0;
        case kCallLogDuration:
            return a.duration < b.duration ? -1 : a.duration > b.duration ? 1 : 0;
        case kCallLogNumber:
            // Numbers are ordered as text, so "1000" comes before "200".
            return compareTexts(a.number, b.number);
        case kCallLogInfo:
            return compareTexts(a.info, b.info);
        default:
            return compareTexts(a.name, b.name);
        }
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const CallLogEntry* a, const CallLogEntry* b) {
        // Only the chosen column follows the direction. Rows equal in it are ordered by name,
        // ascending either way, and rows equal in both keep their earlier order. Descending must
        // test for greater than zero: negating the ascending test would call equal rows smaller
        // than each other, which std::stable_sort does not allow.
        const int order = primary(*a, *b);
        if (order != 0)
            return ascending ? order < 0 : order > 0;
        return compareTexts(a->name, b->name) < 0;
    });
}

} // namespace tallux
