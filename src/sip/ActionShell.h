// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What event actions need from the desktop: opening a URL with its default
// handler and showing a message box. The user interface installs it (on
// QDesktopServices and QMessageBox, which this layer may not use); tests
// install a fake.
#include <QString>

namespace tallux {

class ActionShell {
public:
    virtual ~ActionShell() = default;
    // Called on the window thread only.
    virtual void openUrl(const QString& url) = 0;
    virtual void showMessage(const QString& text) = 0;
};

// Installs the desktop side; nullptr (the default) opens and shows nothing.
// Window thread, before the engine starts.
void setActionShell(ActionShell* shell);

// Opens a URL or file with the desktop's default handler, without waiting.
// Any thread: from other threads the call is handed to the window thread.
void openUrl(const QString& url);
// Shows a message to the user. Any thread, as above.
void showActionMessage(const QString& text);

} // namespace tallux
