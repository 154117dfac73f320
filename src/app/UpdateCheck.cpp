// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/UpdateCheck.h"

#include "app/Translate.h"
#include "app/UrlEncode.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tallux {

namespace {

// Decides when an update check is due, builds its address and judges the answer. Automatic and
// manual checks both pass through checkForUpdates, which notes in m_manual who asked and hands
// requestUrl() to the host. The answer arrives separately in handleResponse, which compares
// versions through isNewerVersion and puts m_manual back to false. The settings store supplies the
// interval and keeps the time of the last automatic check.
constexpr qint64 kSecondsPerDay = 86400;

int intervalDays(const QString& setting) {
    if (setting == u"daily")
        return 1;
    if (setting == u"monthly")
        return 30;
    if (setting == u"quarterly")
        return 90;
    return 7; // empty and unknown values mean weekly
}

// A version as four bytes, most significant part first.
std::optional<quint32> dottedQuad(const QString& version) {
    // "3.21.6" becomes the parts 3, 21, 6 and 0, then 0x03150600, so comparing two packed values
    // compares the parts from left to right and 1.10 ranks above 1.9. An empty text splits into
    // one empty part and is refused below.
    QStringList parts = version.split(u'.');
    if (parts.size() > 4)
        return std::nullopt;
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    quint32 value = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        // toUInt would also take a sign or surrounding blanks, so the characters are checked
        // first; three digits cannot overflow it.
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        const uint number = part.toUInt();
        if (number > 255)
            return std::nullopt;
        value = (value << 8) | number;
    }
    return value;
}

QString installationKind(const SettingsStore& store) {
    if (store.portable)
        return QStringLiteral("portable");
    return store.installedByPackage ? QStringLiteral("msi") : QStringLiteral("exe");
}

} // namespace

bool isNewerVersion(const QString& offered, const QString& current) {
    const std::optional<quint32> offeredValue = dottedQuad(offered);
    const std::optional<quint32> currentValue = dottedQuad(current);
    return offeredValue && currentValue && *offeredValue > *currentValue;
}

UpdateCheck::UpdateCheck(UpdateCheckHost& host, SettingsStore& store)
    : m_host(host), m_store(store) {}

QString UpdateCheck::requestUrl() const {
    const QUrl site(siteAddress);
    const bool secure = site.scheme() == u"https";
    const QString host =
        site.port() >= 0 ? QStringLiteral("%1:%2").arg(site.host()).arg(site.port()) : site.host();
    // Each arg call fills all its places in one pass. Chained single calls would search the
    // inserted values again and take a "%4d" from urlEncode for place %4.
    return QStringLiteral("http%1://%2/softphone-update.txt")
               .arg(secure ? QStringLiteral("s") : QString(), host) +
           QStringLiteral("?version=%1&client=%2&lang=%3&type=%4")
               .arg(programVersion, urlEncode(QString::fromLatin1(kBrandName)),
                    urlEncode(languagePackName()), installationKind(m_store)) +
           QStringLiteral("&lite=1");
}

void UpdateCheck::checkForUpdates(bool manual) {
    m_manual = manual;
    m_host.sendUpdateRequest(requestUrl());
}

void UpdateCheck::autoCheckForUpdates() {
    autoCheckForUpdates(QDateTime::currentSecsSinceEpoch());
}

void UpdateCheck::autoCheckForUpdates(qint64 now) {
    const QString& interval = m_store.updatesInterval;
    if (interval == u"never" || siteAddress.isEmpty())
        return;
    // With a stored time of 1700000000 and the weekly interval, due is 1700604800: a start at that
    // very second still waits, one a second later checks.
    const qint64 due = qint64(m_store.checkUpdatesTime) + intervalDays(interval) * kSecondsPerDay;
    if (interval != u"always" && now <= due)
        return;
    checkForUpdates(false);
    // Stored when the request goes out, not when an answer comes, so a failed automatic check
    // waits for the next interval too, unless that is "always". Manual checks leave this time
    // alone.
    m_store.checkUpdatesTime = int(now);
    m_store.save();
}

void UpdateCheck::handleResponse(int status, const QByteArray& body) {
    bool asked = false;
    if (status == 200 && body.startsWith("http")) {
        // First line address, second line version, the rest notes. Both line breaks are required
        // even without notes, so a body cut off inside "3.21" is not read as 3.2. trimmed() also
        // drops a CR, which dottedQuad would refuse.
        const qsizetype firstBreak = body.indexOf('\n');
        const qsizetype secondBreak = firstBreak < 0 ? -1 : body.indexOf('\n', firstBreak + 1);
        if (secondBreak >= 0) {
            const QString address = QString::fromUtf8(body.left(firstBreak)).trimmed();
            const QString version =
                QString::fromUtf8(body.mid(firstBreak + 1, secondBreak - firstBreak - 1)).trimmed();
            const QString notes = QString::fromUtf8(body.mid(secondBreak + 1)).trimmed();
            if (isNewerVersion(version, programVersion)) {
                const QString title = QStringLiteral("%1 %2").arg(
                    QString::fromLatin1(kBrandName), translate(QStringLiteral("Update Available")));
                QString text = translate(QStringLiteral("Do you want to update now?"));
                if (!notes.isEmpty())
                    text += QStringLiteral("\n\n") + notes;
                asked = true;
                if (m_host.askYesNo(title, text))
                    m_host.openUrl(address);
            }
        }
    }
    // An answer that never came is no answer that says "none".
    if (m_manual && !asked)
        m_host.showInformation(
            status == 200 ? translate(QStringLiteral("No new version found"))
                          : translate(QStringLiteral("The check for updates failed: the update "
                                                     "server could not be reached.")));
    m_manual = false;
}

} // namespace tallux
