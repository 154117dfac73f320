// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A desktop portal that answers the appearance setting, on a bus of the
// test's own: what a desktop's portal says about light and dark.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

namespace tallux::testing {

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Serves on `bus` under the portal's name; `scheme` 1 dark, 2 light.
    FakePortal(QDBusConnection bus, uint scheme) : m_bus(bus), m_scheme(scheme) {
        m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                             QDBusConnection::ExportAllSlots);
        m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    // The desktop switches: the portal announces the new value.
    void setScheme(uint scheme) {
        m_scheme = scheme;
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
        m_bus.send(signal);
    }

public slots:
    // As older portals answer: the value wrapped twice.
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != QStringLiteral("org.freedesktop.appearance") ||
            key != QStringLiteral("color-scheme"))
            return {};
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(m_scheme))));
    }

private:
    QDBusConnection m_bus;
    uint m_scheme;
};

} // namespace tallux::testing
