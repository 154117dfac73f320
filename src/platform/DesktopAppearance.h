// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Whether the desktop asks applications for dark colours: the freedesktop
// appearance setting ("org.freedesktop.appearance" "color-scheme" of the
// desktop portal, 1 for dark), read at start and followed while the program
// runs. Without a portal the answer is unknown (one log line says so) and the
// windows judge by their palette. Window thread only.
#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace tallux {

class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    explicit DesktopAppearance(QObject* parent = nullptr);

    // nullopt: no portal answered.
    std::optional<bool> prefersDark() const { return m_dark; }

signals:
    void prefersDarkChanged(bool dark);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::optional<bool> m_dark;
};

// The portal's value of "color-scheme": 1 prefers dark, 2 prefers light, 0 none.
bool colorSchemeIsDark(uint value);

} // namespace tallux
