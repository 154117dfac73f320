// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/Icons.h"

#include "sip/StatusIcons.h"
#include "ui/controls/Theme.h"

#include <QFile>

#include <QHash>

// The resource sits in a static library: its initialiser must be referenced.
static void initIconResource() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // tallux.
    Q_INIT_RESOURCE(icons);
}

namespace tallux {

namespace {

// Ties an icon number to the base name of its drawing; iconPath() adds the folder, the dark suffix
// and the extension.
struct IconName {
    int number;
    const char* name;
};

// Searched from the top, and the first row with the number wins, so a second row for the same
// number would have no effect. Names may repeat: kIconTransferButton and kIconTransfer share one
// drawing. The rows written as a base plus an offset must follow the order of the call type codes
// and presence indexes; 420 plus 4, for instance, is "presence-online".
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
    {kIconSpeaker, "speaker"},
    {kIconSpeakerMuted, "speaker-muted"},
    {kIconMicrophone, "microphone"},
    {kIconMicrophoneMuted, "microphone-muted"},
    {kIconHoldButton, "hold-button"},
    {kIconTransferButton, "transfer"},
    {kIconVoicemail, "voicemail"},
    {kIconVoicemailWaiting, "voicemail-waiting"},
    {kIconTabUnread, "tab-unread"},
    {kIconTabMissed, "tab-missed"},
    {kIconRemoteHold, "remote-hold"},
    {kIconRemoteHoldConference, "remote-hold-conference"},
    {kIconConference, "conference"},
    {kIconConferenceEncrypted, "conference-encrypted"},
    {kIconTransfer, "transfer"},
    {kIconSearch, "search"},
    {kIconContact, "contact"},
    {kIconCallTypeFirst + 0, "call-outgoing"},
    {kIconCallTypeFirst + 1, "call-incoming"},
    {kIconCallTypeFirst + 2, "call-missed"},
    {kIconCallTypeFirst + 3, "call-elsewhere"},
    {kIconPresenceFirst + 0, "presence-blink"},
    {kIconPresenceFirst + 1, "presence-unknown"},
    {kIconPresenceFirst + 2, "presence-offline"},
    {kIconPresenceFirst + 3, "presence-away"},
    {kIconPresenceFirst + 4, "presence-online"},
    {kIconPresenceFirst + 5, "presence-phone"},
    {kIconPresenceFirst + 6, "presence-busy"},
    {kIconPresenceFirst + 7, "presence-none"},
    {kIconPresenceFirst + 8, "presence-unknown-starred"},
    {kIconPresenceFirst + 9, "presence-offline-starred"},
    {kIconPresenceFirst + 10, "presence-away-starred"},
    {kIconPresenceFirst + 11, "presence-online-starred"},
    {kIconPresenceFirst + 12, "presence-phone-starred"},
    {kIconPresenceFirst + 13, "presence-busy-starred"},
    {kIconPresenceFirst + 14, "presence-none-starred"},
};

} // namespace

QString iconPath(int number) {
    // The static's initialiser runs once, at the first call, so the resource is registered before
    // the first look into it below.
    static const bool registered = (initIconResource(), true);
    Q_UNUSED(registered);
    for (const IconName& icon : kIcons) {
        if (icon.number != number)
            continue;
        // Grey interface icons have a light variant for dark windows.
        const QString dark = QStringLiteral(":/icons/%1-dark.svg").arg(QLatin1String(icon.name));
        // Not each drawing has a dark variant, so its file is looked for first. In a dark window,
        // number 178 tries ":/icons/menu-dark.svg" and falls back to ":/icons/menu.svg".
        if (Theme::instance().dark() && QFile::exists(dark))
            return dark;
        return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon.name));
    }
    return {};
}

QIcon programIcon(int number) {
    // Keyed by path and not by number: after a change between light and dark the same number leads
    // to another path and so to the right icon, while the earlier one stays for the way back.
    // Numbers that share a drawing share the entry too.
    static QHash<QString, QIcon> cache;
    const QString path = iconPath(number);
    // Leaves before the cache is touched, so unknown numbers add no entries.
    if (path.isEmpty())
        return {};
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.insert(path, QIcon(path));
    return *it;
}

} // namespace tallux
