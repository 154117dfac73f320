// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The remote directory: the contact list on a web server (the setting
// `usersDirectory`), downloaded through the HTTP worker, merged into the
// contacts as contacts marked "directory", with the presence list it may
// carry, and downloaded again on a timer that the answer can set. Window
// thread only; the answers arrive as posted events.
#include "data/DirectoryAnswer.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace tallux {

class ContactsStore;
struct HttpRequest;

// What the directory needs from outside the contacts.
struct DirectoryHooks {
    // Fills the general placeholders ("{time}", "{version}"...) of the address.
    std::function<QString(const QString&)> expandPlaceholders;
    // Tells the user of a failure (the tray balloon).
    std::function<void(const QString& title, const QString& text)> showBalloon;
    // A presence entry of the answer, for the shortcut buttons.
    std::function<void(const DirectoryPresence&)> showShortcutPresence;
};

class RemoteDirectory : public QObject {
    Q_OBJECT
public:
    explicit RemoteDirectory(ContactsStore& contacts, DirectoryHooks hooks = {},
                             QObject* parent = nullptr);

    // Starts a download. Without `refreshOnly` the run starts afresh: the
    // sequence number, the refresh interval, the silence and the failure
    // count are reset. Nothing is requested while `usersDirectory` is empty.
    void requestDirectory(bool refreshOnly);
    // What an answer does: merging, presence, the next download's timer and
    // the message of a failed first request. The downloads' answers come
    // read already (handleReadAnswer); this one reads the body first.
    void handleAnswer(int status, const QString& headers, const QByteArray& body);
    void handleReadAnswer(int status, const QString& headers, bool hasBody, DirectoryAnswer answer);

    int sequence() const { return m_sequence; }
    int refresh() const { return m_refresh; }
    int failures() const { return m_failures; }
    bool silent() const { return m_silent != 0; }
    // The next download: whether it is due and in how many milliseconds.
    bool reloadScheduled() const { return m_timer.isActive(); }
    int reloadInterval() const { return m_timer.interval(); }
    QString lastAddress() const { return m_lastAddress; }

signals:
    void answerHandled();

protected:
    bool event(QEvent* e) override;

private:
    ContactsStore& m_contacts;
    DirectoryHooks m_hooks;
    QTimer m_timer;
    int m_sequence = 0;
    int m_refresh = -1;
    int m_silent = 0;
    int m_failures = 0;
    QString m_lastAddress;
};

} // namespace tallux
