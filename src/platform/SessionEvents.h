// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The user's session coming back to this seat or screen (a user switch back,
// a remote connection), from logind on the system bus: the sound devices
// may have changed meanwhile. Without logind nothing is reported (one log
// line says so). Window thread only.
#include <QObject>

#include <functional>

namespace tallux {

class SessionEvents : public QObject {
    Q_OBJECT
public:
    explicit SessionEvents(QObject* parent = nullptr);

    std::function<void()> onActivated;

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
};

} // namespace tallux
