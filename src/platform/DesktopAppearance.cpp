// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace tallux {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr int kReadTimeoutMs = 500;

// The portal wraps the value in one or two variants, depending on its age.
QVariant unwrap(QVariant value) {
    // Each pass takes off one layer, so a number in one or two variants comes out the same, and a
    // bare number passes untouched.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

// Both 0 and 2 give false, so "no preference" counts as not dark rather than as unknown.
bool colorSchemeIsDark(uint value) {
    return value == 1;
}

DesktopAppearance::DesktopAppearance(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qInfo("The desktop's light or dark preference is not followed: no session bus");
        return;
    }
    QDBusMessage read =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    // The calling thread waits here, so the short timeout bounds the delay at start.
    const QDBusMessage reply = bus.call(read, QDBus::Block, kReadTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        bool ok = false;
        const uint value = unwrap(reply.arguments().first()).toUInt(&ok);
        if (ok)
            m_dark = colorSchemeIsDark(value);
    } else {
        qInfo("The desktop's light or dark preference is not known: no desktop portal");
    }
    // Subscribed even when the read failed: a later signal can still fill in the value.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void DesktopAppearance::settingChanged(const QString& group, const QString& key,
                                       const QDBusVariant& value) {
    if (group != kGroup || key != kKey)
        return;
    bool ok = false;
    const uint scheme = unwrap(value.variant()).toUInt(&ok);
    if (!ok)
        return;
    const bool dark = colorSchemeIsDark(scheme);
    // An empty m_dark equals neither true nor false, so the first readable signal after a failed
    // read is announced even when it says "not dark".
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit prefersDarkChanged(dark);
}

} // namespace tallux
