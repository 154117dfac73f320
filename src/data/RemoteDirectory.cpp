// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/RemoteDirectory.h"

#include "app/HttpRequest.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "data/ContactsPresenceDisplay.h"
#include "data/ContactsStore.h"

#include <climits>

namespace tallux {

namespace {

// On the HTTP worker: a directory of thousands of entries is read there,
// and only merged on the window thread.
DirectoryAnswer readDirectoryAnswer(const HttpRequest& finished) {
    // A status other than 200 or an empty body gives a default answer. handleReadAnswer tests the
    // same two conditions before it looks at the answer, so that default is not used there.
    if (finished.status != 200 || finished.data.isEmpty())
        return {};
    return isCsvAnswer(finished.headers) ? parseDirectoryCsv(finished.data)
                                         : parseDirectoryBody(finished.data);
}

using DirectoryResponseEvent = ReadHttpResponseEvent<UM_DIRECTORY_RESPONSE, DirectoryAnswer>;

} // namespace

RemoteDirectory::RemoteDirectory(ContactsStore& contacts, DirectoryHooks hooks, QObject* parent)
    : QObject(parent), m_contacts(contacts), m_hooks(std::move(hooks)) {
    // Single shot, because each handled answer decides anew whether another download follows and
    // after how long.
    m_timer.setSingleShot(true);
    // A timed download is a refresh: it goes on with the run's sequence number, interval, silence
    // and failure count.
    connect(&m_timer, &QTimer::timeout, this, [this] { requestDirectory(true); });
}

void RemoteDirectory::requestDirectory(bool refreshOnly) {
    // A request made by hand replaces the timed one, so the two do not both run. With an empty
    // address nothing starts the timer again and the refreshing ends here.
    m_timer.stop();
    if (!refreshOnly) {
        m_sequence = 0;
        m_refresh = -1;
        m_silent = 0;
        m_failures = 0;
    }
    const SettingsStore& store = settingsStore();
    if (store.usersDirectory.isEmpty())
        return;
    const AccountRecord& account = store.account;
    HttpRequest request;
    request.url = directoryAddress(store.usersDirectory, account.username, account.password,
                                   account.server, m_sequence, m_hooks.expandPlaceholders);
    // The address carries the number before this step: the first request of a run is sent with 0,
    // and its answer finds 1.
    ++m_sequence;
    m_lastAddress = request.url;
    startHttpRequest<UM_DIRECTORY_RESPONSE, DirectoryAnswer>(std::move(request), this,
                                                             readDirectoryAnswer);
}

bool RemoteDirectory::event(QEvent* e) {
    if (e->type() != DirectoryResponseEvent::kType)
        return QObject::event(e);
    // The type check above makes the cast valid. The result is moved out below, so the payload is
    // not to be read again.
    auto& answer = static_cast<DirectoryResponseEvent*>(e)->payload();
    handleReadAnswer(answer.request.status, answer.request.headers, !answer.request.data.isEmpty(),
                     std::move(answer.result));
    return true;
}

void RemoteDirectory::handleAnswer(int status, const QString& headers, const QByteArray& body) {
    HttpRequest finished;
    finished.status = status;
    finished.headers = headers;
    finished.data = body;
    handleReadAnswer(status, headers, !body.isEmpty(), readDirectoryAnswer(finished));
}

void RemoteDirectory::handleReadAnswer(int status, const QString& headers, bool hasBody,
                                       DirectoryAnswer answer) {
    // The sequence number went up as the first request of a run was sent.
    const bool firstAnswer = m_sequence == 1;
    QString error;
    // Status 0 alone counts as a failure. An answer such as 500 clears the count, so the next
    // download follows the normal interval and not the retry delay.
    if (status == 0) {
        ++m_failures;
        if (firstAnswer)
            error = translate(QStringLiteral("Connection Failed"));
    } else {
        m_failures = 0;
        if (status >= 300) {
            if (firstAnswer)
                error = translate(QStringLiteral("The server returned an error code:")) + u' ' +
                        QString::number(status);
        } else if (status == 200 && hasBody) {
            // An answer that names no interval keeps the earlier one: after 600 and then -1,
            // m_refresh is still 600. The silence below is kept in the same way.
            if (answer.refresh != -1)
                m_refresh = answer.refresh;
            if (answer.silent)
                m_silent = *answer.silent;
            if (answer.recognized)
                m_contacts.mergeContacts(answer.contacts, true);
            for (const DirectoryPresence& presence : answer.presence) {
                showContactPresence(m_contacts, presence.number, presence.image, presence.ringing,
                                    presence.info, PresenceMatch::Number);
                if (m_hooks.showShortcutPresence)
                    m_hooks.showShortcutPresence(presence);
            }
            // Sorted once, after the merge and all presence entries, rather than for each entry.
            if (ContactsListHooks* list = m_contacts.listHooks();
                list && (answer.recognized || !answer.presence.empty()))
                list->resort();
            // The header counts only while no interval is known. Once one is set, later headers
            // are not looked at until a fresh run puts -1 back.
            if (m_refresh == -1)
                m_refresh = cacheControlRefresh(headers);
            if (firstAnswer && !answer.recognized)
                error = translate(QStringLiteral("The received data cannot be recognized"));
        }
    }
    // A failure's retry delay goes before the refresh interval. With no failure and an interval of
    // 0 or -1 the timer stays off. The product is tested in 64 bits: 3,000,000 seconds would be
    // 3,000,000,000 ms, above INT_MAX, and is cut to it.
    if (m_failures != 0)
        m_timer.start(directoryRetryDelayMs(m_failures));
    else if (m_refresh > 0)
        m_timer.start(qint64(m_refresh) * 1000 > INT_MAX ? INT_MAX : m_refresh * 1000);
    // m_silent may have been set by this very answer, which then also silences its own error.
    if (!error.isEmpty() && m_silent == 0 && m_hooks.showBalloon)
        m_hooks.showBalloon(translate(QStringLiteral("Directory of Users")), error);
    // Emitted last and for every answer, so that a slot sees the counters and the timer in their
    // new state.
    emit answerHandled();
}

} // namespace tallux
