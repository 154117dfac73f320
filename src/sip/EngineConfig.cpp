// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/EngineConfig.h"

#include "app/SettingsStore.h"

#include <QRegularExpression>

#include <algorithm>

namespace tallux {

// Turns settings text into values the stack can be configured with, using nothing but the
// arguments and built-in defaults. Codec lists are ids separated by spaces: effectiveCodecList
// tests each through stackHasCodec, which rests on isCodecId, and mediaFormatFor derives the sound
// format from such a list.
QStringList splitServerList(const QString& text, int limit) {
    QStringList servers;
    for (const QString& piece : text.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const QString server = piece.trimmed();
        // Blank pieces do not use up the limit: "a;;b,c" with limit 2 gives a and b.
        if (!server.isEmpty() && servers.size() < limit)
            servers << server;
    }
    return servers;
}

bool isCodecId(const QString& id) {
    // "PCMA/8000/1" has slashes at 4 and 9 and passes; "PCMA/8000" gets -1 from the second search
    // and fails.
    const qsizetype first = id.indexOf(u'/', 1);
    return first > 0 && id.indexOf(u'/', first + 1) > first;
}

bool stackHasCodec(const QString& id, const QStringList& stackIds) {
    // The shape is checked first, or a fragment such as "o" would match by prefix.
    return isCodecId(id) && std::any_of(stackIds.begin(), stackIds.end(), [&](const QString& own) {
               return own.startsWith(id, Qt::CaseInsensitive);
           });
}

QString effectiveCodecList(const QString& audioCodecs, const QStringList& stackIds) {
    const QStringList ids = audioCodecs.split(u' ', Qt::SkipEmptyParts);
    const bool usable = std::any_of(ids.begin(), ids.end(),
                                    [&](const QString& id) { return stackHasCodec(id, stackIds); });
    return usable ? audioCodecs : QString::fromUtf16(kDefaultAudioCodecs);
}

QStringList hdVoiceFirst(const QStringList& ids) {
    const auto rank = [](const QString& id) {
        if (id.startsWith(QStringLiteral("opus/"), Qt::CaseInsensitive))
            return 0;
        if (id.startsWith(QStringLiteral("G722/"), Qt::CaseInsensitive))
            return 1;
        return 2;
    };
    QStringList ordered = ids;
    // Stability keeps the user's order within a rank: PCMA, G722, PCMU, opus becomes opus, G722,
    // PCMA, PCMU.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return ordered;
}

MediaFormat mediaFormatFor(const QString& audioCodecs, bool echoCanceller) {
    MediaFormat format;
    for (const QString& id : audioCodecs.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = id.split(u'/');
        const bool opus = parts[0] == u"opus";
        // Opus counts as 24000 whatever its id says; a missing or unreadable rate gives 0, which
        // cannot lower the maximum.
        const unsigned rate = opus ? 24000 : (parts.size() > 1 ? parts[1].toUInt() : 0);
        format.clockRate = std::max(format.clockRate, rate);
        // "opus/48000/2" stays mono; another codec ending in "/2" gives two channels, unless the
        // echo canceller is on.
        if (!echoCanceller && !opus && parts.size() > 2 && parts[2] == u"2")
            format.channelCount = 2;
    }
    return format;
}

QString userAgentFor(const SettingsStore& store) {
    if (!store.userAgent.isEmpty())
        return store.userAgent;
    return QString::fromLatin1(kBrandName) + u'/' + QString::fromLatin1(kProgramVersion);
}

} // namespace tallux
