// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/EngineUi.h"

namespace tallux {

namespace {

// Before the windows exist and after they are gone: nothing is shown, and a
// failed start is not retried.
class SilentEngineUi final : public EngineUi {
public:
    void showStatus(const QString&, int) override {}
    void setTitle(const QString&) override {}
    void setUserNamePane(const QString&) override {}
    void updateTrayAndCallLogTab() override {}
    void showTrayBalloon(const QString&, const QString&, bool) override {}
    bool mainWindowOnScreen() const override { return false; }
    void openAccountDialog(bool) override {}
    void showServerCertificate(const ServerCertificate&) override {}
    bool askRetry(const QString&) override { return false; }
    void exitProgram() override {}
    void showErrorBox(const QString&, const QString&) override {}
    void setIdleTimerRunning(bool) override {}
    void dialPendingTarget(const QString&) override {}
    void subscribeAllPresence() override {}
    void autoCheckForUpdates() override {}
    void unsubscribeAllPresence() override {}
};

SilentEngineUi g_silent;
EngineUi* g_ui = &g_silent;

} // namespace

void setEngineUi(EngineUi* ui) {
    g_ui = ui ? ui : &g_silent;
}

EngineUi& engineUi() {
    return *g_ui;
}

} // namespace tallux
