// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/PresenceUi.h"

namespace tallux {

namespace {

class SilentPresenceUi final : public PresenceUi {
public:
    void showBuddyPresence(const BuddyPresence&) override {}
    void requestDirectory() override {}
};

SilentPresenceUi g_silent;
PresenceUi* g_ui = &g_silent;

} // namespace

void setPresenceUi(PresenceUi* ui) {
    g_ui = ui ? ui : &g_silent;
}

PresenceUi& presenceUi() {
    return *g_ui;
}

bool directoryWaitsForAccount(const QString& usersDirectory) {
    return usersDirectory.contains(QStringLiteral("%s")) || usersDirectory.contains(u'{');
}

} // namespace tallux
