// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/DesktopActions.h"

#include "ui/controls/MessageBoxes.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Desktop.h"
#include "ui/shell/TestSeams.h"

#include <QDesktopServices>
#include <QUrl>

#include <cstdio>

namespace tallux {

// Serves event actions by handing URLs to the system's default handler and showing messages to the
// user.
void DesktopActions::openUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

// The text goes to stderr even when message boxes are scripted and no box opens.
void DesktopActions::showMessage(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (!messageBoxesScripted())
        askMessageBox(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok,
                      m_desktop.window);
}

} // namespace tallux
