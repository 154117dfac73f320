#include "sip/EngineConfig.h"

#include "app/SettingsStore.h"

#include <QRegularExpression>

namespace tallux {

QStringList splitServerList(const QString& text, int limit) {
    QStringList servers;
    for (const QString& piece : text.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const QString server = piece.trimmed();
        if (!server.isEmpty() && servers.size() < limit)
            servers << server;
    }
    return servers;
}

MediaFormat mediaFormatFor(const QString& audioCodecs, bool echoCanceller) {
    MediaFormat format;
    for (const QString& id : audioCodecs.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = id.split(u'/');
        const bool opus = parts[0] == u"opus";
        const unsigned rate = opus ? 24000 : (parts.size() > 1 ? parts[1].toUInt() : 0);
        format.clockRate = std::max(format.clockRate, rate);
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
