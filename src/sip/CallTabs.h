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

struct CallTab {
    QString name;
    QString number;     // the key: user, with "@domain" when not the account's domain
    QString dtmfPart;   // the DTMF part of the dialled number, from its comma
    QString host;       // the party's host, for the call log
    QString parameters; // URI parameters of the party's address
    QStringList history;
    QString lastStatusText;
    QDateTime lastStatusTime;
    int callId = -1;
    QString sipCallId;
    int state = 0; // last media status; kTabEnded once the call ended
    bool incoming = false;
    bool connected = false; // the tab's call was confirmed (an ended one was not missed)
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

    // Appends "[time]  text"; the same text again within 2 s only moves the time.
    static void addStatusLine(CallTab& tab, const QString& text,
                              const QDateTime& time = QDateTime::currentDateTime());

private:
    std::vector<CallTab> m_tabs;
    int m_current = -1;
};

// The number key of a remote party: its user, with "@" and the host when the
// host is not the active account's domain; only the host when there is no user.
QString tabNumberKey(const QString& user, const QString& host);

// Window thread only.
CallTabs& callTabs();

} // namespace tallux
