// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The call window's tabs as data: one per remote party, with the call held
// with it and the status lines of its history. The call window draws them;
// the call handling finds, creates and updates them. Window thread only.
#include "app/Address.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace tallux {

inline constexpr int kTabEnded = 4; // the tab's state once its call ended
// A tab keeps its newest status lines only: a peer that floods a call with
// requests must not grow the program without bound.
inline constexpr qsizetype kTabHistoryLines = 500;

struct CallTab {
    int id = 0; // given by CallTabs::add, never reused while the program runs
    QString name;
    QString number;        // the key: user, with "@domain" when not the account's domain
    QString dtmfPart;      // the DTMF part of the dialled number, from its comma
    QString replaces;      // the next call's Replaces header (a pickup), once
    QString host;          // the party's host, for the call log
    QString parameters;    // URI parameters of the party's address
    QStringList history;   // the newest kTabHistoryLines lines
    qsizetype dropped = 0; // lines that left the front of the history
    QString lastStatusText;
    QDateTime lastStatusTime;
    int callId = -1;
    QString sipCallId;
    int state = 0; // last media status; kTabEnded once the call ended
    bool incoming = false;
    bool connected = false; // the tab's call was confirmed (an ended one was not missed)

    // Every line the tab ever had, the dropped ones included.
    qsizetype lineCount() const { return dropped + history.size(); }
};

class CallTabs {
public:
    // The tab with this number key, or null.
    CallTab* find(const QString& number);
    CallTab* forCall(int callId);
    CallTab* current();
    int currentIndex() const { return m_current; }
    int count() const { return int(m_tabs.size()); }
    CallTab& at(int index) { return m_tabs[size_t(index)]; }
    CallTab& add(CallTab tab, bool select);
    // A new tab for the party (its number key, host and parameters) and name.
    CallTab& addFor(const ParsedUri& remote, const QString& name, bool select);
    void select(int index);
    void select(const CallTab& tab);
    void remove(int index);
    void clear();

    // Appends "[time]  text"; the same text again within 2 s only moves the
    // time. Beyond kTabHistoryLines the oldest line goes.
    static void addStatusLine(CallTab& tab, const QString& text,
                              const QDateTime& time = QDateTime::currentDateTime());

private:
    std::vector<CallTab> m_tabs;
    int m_current = -1;
    int m_lastId = 0;
};

// The number key of a remote party: its user, with "@" and the host when the
// host is not the active account's domain; only the host when there is no user.
QString tabNumberKey(const QString& user, const QString& host);

// Window thread only.
CallTabs& callTabs();

} // namespace tallux
