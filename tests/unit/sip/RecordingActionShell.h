// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Records what event actions ask of the desktop.
#include "sip/ActionShell.h"

#include <QStringList>

namespace tallux::test {

class RecordingShell : public ActionShell {
public:
    void openUrl(const QString& url) override { opened << url; }
    void showMessage(const QString& text) override { messages << text; }
    QStringList opened, messages;
};

} // namespace tallux::test
