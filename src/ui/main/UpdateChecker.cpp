// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main/UpdateChecker.h"

#include "app/HttpRequest.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/shell/TestSeams.h"

#include <QDesktopServices>
#include <QUrl>

#include <memory>

namespace tallux {

// Lets the update check act on the desktop. m_check calls back into this object to send its
// request, ask a question, show a message or open an address. The answer comes back later as an
// event, and event() hands its status and data to m_check.
UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent), m_check(*this, settingsStore()) {}

void UpdateChecker::sendUpdateRequest(const QString& url) {
    HttpRequest request;
    request.url = url;
    startHttpRequest<UM_UPDATE_CHECK_RESPONSE>(std::move(request), this);
}

bool UpdateChecker::askYesNo(const QString& title, const QString& text) {
    // A scripted answer is taken before a box is created, so no modal loop waits for a click.
    if (std::optional<bool> answer = nextScriptedAnswer())
        return *answer;
    std::unique_ptr<QMessageBox> box(
        createMessageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No));
    box->setWindowTitle(title);
    // Closing the box without choosing Yes counts as no.
    return box->exec() == QMessageBox::Yes;
}

void UpdateChecker::showInformation(const QString& text) {
    if (messageBoxesScripted())
        return;
    askMessageBox(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void UpdateChecker::openUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

bool UpdateChecker::event(QEvent* e) {
    if (e->type() == UpdateCheckResponseEvent::kType) {
        const HttpRequest& answer = static_cast<UpdateCheckResponseEvent*>(e)->payload();
        m_check.handleResponse(answer.status, answer.data);
        return true;
    }
    // Other events must reach QObject, which handles deferred deletion and queued calls.
    return QObject::event(e);
}

} // namespace tallux
