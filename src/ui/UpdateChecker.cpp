/*
 * Connects the update check to Qt: it sends the HTTP request, puts the check's questions and
 * messages in message boxes and opens links through the desktop. The request's result comes back
 * to this object as an event, whose status and data go to m_check.
 */
#include "ui/UpdateChecker.h"

#include "sip/HttpRequest.h"
#include "ui/TestSeams.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace tallux {

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent), m_check(*this, settingsStore()) {}

void UpdateChecker::sendUpdateRequest(const QString& url) {
    HttpRequest request;
    request.url = url;
    startHttpRequest<UM_UPDATE_CHECK_RESPONSE>(std::move(request), this);
}

bool UpdateChecker::askYesNo(const QString& title, const QString& text) {
    // A scripted answer takes the place of the box, so no modal dialog waits for a user.
    if (std::optional<bool> answer = nextScriptedAnswer())
        return *answer;
    return QMessageBox::question(nullptr, title, text) == QMessageBox::Yes;
}

void UpdateChecker::showInformation(const QString& text) {
    if (messageBoxesScripted())
        return;
    QMessageBox::information(nullptr, QString::fromLatin1(kBrandName), text);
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
    return QObject::event(e);
}

} // namespace tallux
