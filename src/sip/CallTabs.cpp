// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallTabs.h"

#include "app/SettingsStore.h"
#include "sip/CallUi.h"

#include <QLocale>

namespace tallux {

namespace {

// The locale's time with its seconds and without a time zone.
QString timeWithSeconds(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    // "h:mm:ss AP t" becomes "h:mm:ss AP"; the trim drops the space that the zone letter leaves.
    format.remove(u't');
    return format.trimmed();
}

} // namespace

CallTab* CallTabs::find(const QString& number) {
    for (CallTab& tab : m_tabs)
        if (tab.number == number)
            return &tab;
    return nullptr;
}

CallTab* CallTabs::forCall(int callId) {
    if (callId < 0)
        return nullptr;
    for (CallTab& tab : m_tabs)
        if (tab.callId == callId)
            return &tab;
    return nullptr;
}

CallTab* CallTabs::current() {
    return m_current >= 0 && m_current < count() ? &m_tabs[size_t(m_current)] : nullptr;
}

CallTab& CallTabs::add(CallTab tab, bool select) {
    const QString key = tab.number;
    tab.id = ++m_lastId;
    m_tabs.push_back(std::move(tab));
    if (select || m_current < 0)
        m_current = count() - 1;
    return *find(key);
}

CallTab& CallTabs::addFor(const ParsedUri& remote, const QString& name, bool select) {
    CallTab fresh;
    fresh.number = tabNumberKey(remote.user, remote.host);
    fresh.host = remote.host;
    fresh.parameters = remote.parameters;
    fresh.name = name;
    return add(std::move(fresh), select);
}

void CallTabs::select(int index) {
    if (index >= 0 && index < count())
        m_current = index;
}

// Matches by address, so a copy of a tab selects nothing.
void CallTabs::select(const CallTab& tab) {
    for (int i = 0; i < count(); ++i)
        if (&m_tabs[size_t(i)] == &tab)
            m_current = i;
}

void CallTabs::remove(int index) {
    if (index < 0 || index >= count())
        return;
    m_tabs.erase(m_tabs.begin() + index);
    m_current = m_tabs.empty() ? -1 : 0;
}

void CallTabs::clear() {
    m_tabs.clear();
    m_current = -1;
}

void CallTabs::addStatusLine(CallTab& tab, const QString& text, const QDateTime& time) {
    if (text == tab.lastStatusText && tab.lastStatusTime.isValid() &&
        tab.lastStatusTime.msecsTo(time) < 2000) {
        tab.lastStatusTime = time;
        return;
    }
    tab.lastStatusText = text;
    tab.lastStatusTime = time;
    const QLocale locale;
    const QString stamp = time.date() == QDate::currentDate()
                              ? locale.toString(time.time(), timeWithSeconds(locale))
                              : locale.toString(time, QLocale::ShortFormat);
    tab.history << QStringLiteral("[%1]  %2").arg(stamp, text);
    if (tab.history.size() > kTabHistoryLines) {
        tab.history.removeFirst();
        ++tab.dropped;
    }
}

QString tabNumberKey(const QString& user, const QString& host) {
    if (user.isEmpty())
        return host;
    // User 100 on the account's domain gives "100", on another host h "100@h". Without an active
    // account the host stays in the key.
    const QString& domain = settingsStore().account.domain;
    if (host.isEmpty() || (settingsStore().accountId > 0 && host == domain))
        return user;
    return user + QLatin1Char('@') + host;
}

CallTabs& callTabs() {
    static CallTabs tabs;
    return tabs;
}

} // namespace tallux
