// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What event actions need from the desktop (ActionShell): opening a URL with
// its default handler and showing a message. Window thread only.
#include "sip/ActionShell.h"

namespace tallux {

struct Desktop;

class DesktopActions final : public ActionShell {
public:
    explicit DesktopActions(Desktop& desktop) : m_desktop(desktop) {}
    void openUrl(const QString& url) override;
    void showMessage(const QString& text) override;

private:
    Desktop& m_desktop;
};

} // namespace tallux
