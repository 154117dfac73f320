// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The engine's view of the windows (EngineUi): the status line, the title,
// the tray, boxes and the dialogs the engine opens. Window thread only.
#include "sip/EngineUi.h"

namespace tallux {

struct Desktop;

class EngineWindows final : public EngineUi {
public:
    explicit EngineWindows(Desktop& desktop) : m_desktop(desktop) {}

    void showStatus(const QString& text, int icon) override;
    void setTitle(const QString& title) override;
    void setUserNamePane(const QString& userName) override;
    void updateTrayAndCallLogTab() override;
    void showTrayBalloon(const QString& title, const QString& text, bool warning) override;
    bool mainWindowOnScreen() const override;
    void openAccountDialog(bool focusPassword) override;
    void showServerCertificate(const ServerCertificate& certificate) override;
    bool askRetry(const QString& text) override;
    void exitProgram() override;
    void showErrorBox(const QString& text, const QString& detail = {}) override;
    void setIdleTimerRunning(bool running) override;
    void dialPendingTarget(const QString& target) override;
    void subscribeAllPresence() override;
    void autoCheckForUpdates() override;
    void unsubscribeAllPresence() override;

private:
    Desktop& m_desktop;
};

} // namespace tallux
