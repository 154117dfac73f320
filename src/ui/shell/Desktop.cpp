// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/Desktop.h"

#include "app/SettingsStore.h"
#include "data/CallLog.h"
#include "data/ContactsStore.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaKeys.h"
#include "ui/pages/PresenceLink.h"
#include "ui/shell/TestSeams.h"

#include <cstdio>

namespace tallux {

// Holds the shared desktop state together and gives its users one way to raise the main window and
// report to the user. Both message methods write to stderr and the test record first, then open a
// box unless boxes are scripted.
Desktop::Desktop(SettingsStore& settings) : levels(settings) {}

// Defined here, where the types held by unique_ptr are complete; the header only declares them.
Desktop::~Desktop() = default;

void Desktop::raiseWindow() {
    if (!window)
        return;
    // Raising alone would not bring back a hidden or minimized window.
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void Desktop::showError(const QString& text, const QString& detail) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    appendTestRecord(QStringLiteral("error: ") + text);
    if (!messageBoxesScripted())
        askMessageBox(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok, window,
                      detail);
}

void Desktop::tellWithoutWaiting(QMessageBox::Icon icon, const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    appendTestRecord(QStringLiteral("notice: ") + text);
    if (messageBoxesScripted())
        return;
    showMessageBoxWithoutWaiting(icon, text, window);
}

} // namespace tallux
