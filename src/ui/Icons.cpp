/*
 * Turns icon numbers into resource paths and icons. programIcon keeps one QIcon per number and
 * asks iconPath only the first time; iconPath registers the resource before it looks the number up
 * in kIcons.
 */
#include "ui/Icons.h"

#include "sip/StatusIcons.h"

#include <QHash>

// The resource sits in a static library: its initialiser must be referenced.
static void initIconResource() {
    // Qt requires this macro outside any namespace, hence the global function.
    Q_INIT_RESOURCE(icons);
}

namespace tallux {

namespace {

struct IconName {
    int number;
    const char* name;
};

constexpr IconName kIcons[] = {
    {kIconProgram, "program"},
    {kIconConnected, "connected"},
    {kIconAway, "away"},
    {kIconDoNotDisturb, "do-not-disturb"},
    {kIconIncomingCall, "incoming-call"},
    {kIconOutgoingCall, "outgoing-call"},
    {kIconNeutral, "neutral"},
    {kIconExit, "exit"},
    {kIconHold, "hold"},
    {kIconError, "error"},
    {kIconOnline, "online"},
    {kIconOnlineTls, "online-tls"},
    {kIconConnectedEncrypted, "connected-encrypted"},
    {kIconTabDialPad, "tab-dial-pad"},
    {kIconTabCallLog, "tab-call-log"},
    {kIconTabCallLogMissed, "tab-call-log-missed"},
    {kIconTabContacts, "tab-contacts"},
    {kIconMenu, "menu"},
    {kIconTrayMissedCalls, "missed-calls"},
    {kIconPoorQuality, "quality-poor"},
    {kIconMediumQuality, "quality-medium"},
    {kIconPoorQualityEncrypted, "quality-poor-encrypted"},
    {kIconMediumQualityEncrypted, "quality-medium-encrypted"},
    {kIconForwarding, "forwarding"},
};

} // namespace

QString iconPath(int number) {
    // A static local is initialised once, on the first call; the comma expression runs the
    // registration and yields true.
    static const bool registered = (initIconResource(), true);
    Q_UNUSED(registered);
    // kIconHold, for example, gives ":/icons/hold.svg"; a number not in the table gives an empty
    // string.
    for (const IconName& icon : kIcons) {
        if (icon.number == number)
            return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon.name));
    }
    return {};
}

QIcon programIcon(int number) {
    static QHash<int, QIcon> cache;
    auto it = cache.find(number);
    if (it == cache.end()) {
        const QString path = iconPath(number);
        // An unknown number is kept as a null icon, so it is not searched for again.
        it = cache.insert(number, path.isEmpty() ? QIcon() : QIcon(path));
    }
    return *it;
}

} // namespace tallux
