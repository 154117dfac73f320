// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Placeholders.h"

#include "app/UrlEncode.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace tallux {

namespace {

bool accountActive(const SettingsStore& store) {
    return store.accountId != 0;
}

QString md5Hex(const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString currentTime() {
    return QString::number(QDateTime::currentSecsSinceEpoch());
}

void replace(QString& text, QStringView placeholder, const QString& value) {
    text.replace(placeholder.data(), placeholder.size(), value.constData(), value.size());
}

} // namespace

QString expandGeneralPlaceholders(const QString& text, const SettingsStore& store) {
    const bool active = accountActive(store);
    const AccountRecord& account = store.account;
    QString result = text;
    replace(result, u"{time}", currentTime());
    replace(result, u"{version}", QString::fromLatin1(kProgramVersion));
    replace(result, u"{label}", active ? urlEncode(account.label) : QString());
    replace(result, u"{server}",
            active ? account.server.section(u':', 0, 0) : QStringLiteral("localhost"));
    replace(result, u"{domain}", active ? urlEncode(account.domain) : QString());
    replace(result, u"{username}", active ? urlEncode(account.username) : QString());
    replace(result, u"{password}", active ? urlEncode(account.password) : QString());
    replace(result, u"{md5_password}", active ? md5Hex(account.password) : QString());
    return result;
}

QString expandCallPlaceholders(const QString& text, const ParsedUri* remote, const CallFacts* call,
                               const SettingsStore& store) {
    const bool active = accountActive(store);
    const AccountRecord& account = store.account;
    QString result = text;
    replace(result, u"{server}",
            active && !account.server.isEmpty() ? account.server : QStringLiteral("localhost"));
    replace(result, u"{extension}", active ? account.username : QString());
    replace(result, u"{password}", active ? urlEncode(account.password) : QString());
    replace(result, u"{md5_password}", active ? md5Hex(account.password) : QString());
    replace(result, u"{duration}", QString::number(call ? call->durationSeconds : 0));
    replace(result, u"{time}", currentTime());
    replace(result, u"{callid}", call ? urlEncode(call->sipCallId) : QString());
    replace(result, u"{direction}", call ? call->direction : QString());
    if (call && !call->assertedIdentity.isEmpty()) {
        const QString identityUser = parseUri(call->assertedIdentity).user;
        if (!identityUser.isEmpty())
            replace(result, u"{callerid}", urlEncode(identityUser));
    }
    if (remote) {
        replace(result, u"{callerid}",
                urlEncode(remote->displayName.isEmpty() ? remote->user : remote->displayName));
        replace(result, u"{user}", urlEncode(remote->user));
        replace(result, u"{number}", urlEncode(remote->user));
        replace(result, u"{domain}", urlEncode(remote->host));
        replace(result, u"{name}", urlEncode(remote->displayName));
    }
    return result;
}

} // namespace tallux
