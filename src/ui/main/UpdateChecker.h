// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The update check on the desktop: its request goes through the HTTP worker,
// its questions through message boxes. Window thread only.
#include "app/UpdateCheck.h"

#include <QObject>

namespace tallux {

class UpdateChecker : public QObject, public UpdateCheckHost {
    Q_OBJECT
public:
    explicit UpdateChecker(QObject* parent = nullptr);
    UpdateCheck& check() { return m_check; }

    void sendUpdateRequest(const QString& url) override;
    bool askYesNo(const QString& title, const QString& text) override;
    void showInformation(const QString& text) override;
    void openUrl(const QString& url) override;

protected:
    bool event(QEvent* e) override;

private:
    UpdateCheck m_check;
};

} // namespace tallux
