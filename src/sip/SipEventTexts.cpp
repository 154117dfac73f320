// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/SipEventTexts.h"

#include "app/Translate.h"

#include <QStringList>

#include <algorithm>

namespace tallux {

namespace {

// "name<separator>value" lines, both trimmed; lines without a name skipped.
template <typename Visit> void forEachField(QStringView body, QChar separator, Visit visit) {
    // Bodies with CRLF line ends work too: the "\r" left at the end of each line goes with the
    // trimming.
    for (QStringView line : body.tokenize(u'\n')) {
        const qsizetype at = line.indexOf(separator);
        // The first separator splits the line, so later ones stay in the value. A line without one
        // is a name with an empty value.
        const QStringView name = (at < 0 ? line : line.first(at)).trimmed();
        if (name.isEmpty())
            continue;
        const QStringView value = at < 0 ? QStringView() : line.mid(at + 1).trimmed();
        // The visitor returns false to stop, which leaves the remaining lines unread.
        if (!visit(name, value))
            return;
    }
}

} // namespace

MessageSummary messageSummaryIn(QStringView body) {
    MessageSummary summary;
    bool waitingRead = false;
    forEachField(body, u':', [&](QStringView name, QStringView value) {
        // `waitingRead` is kept apart from `summary.waiting`, because a first line saying "no"
        // must also settle the matter against a later "yes".
        if (!waitingRead && name.compare(u"Messages-Waiting", Qt::CaseInsensitive) == 0) {
            summary.waiting = value.compare(u"yes", Qt::CaseInsensitive) == 0;
            waitingRead = true;
        } else if (!summary.voice && name.compare(u"Voice-Message", Qt::CaseInsensitive) == 0) {
            // A line that does not read leaves `voice` empty, so a later "Voice-Message" line
            // still gets its turn.
            summary.voice = voiceMessagesIn(value);
        }
        return !(waitingRead && summary.voice);
    });
    return summary;
}

namespace {

// Reads a count line's parts from the left.
class CountReader {
public:
    // Only a view is held: the text must outlive the reader.
    explicit CountReader(QStringView text) : m_rest(text) {}

    // Consumes `c` only when it comes next after blanks. On false nothing but blanks is gone, so
    // the caller can try something else.
    bool take(QChar c) {
        skipSpaces();
        if (m_rest.isEmpty() || m_rest.front() != c)
            return false;
        m_rest = m_rest.mid(1);
        return true;
    }
    // Digits only; a count beyond what a box holds is no count.
    std::optional<int> count() {
        // Nine digits reach at most 999999999, which fits an int, so toInt cannot overflow below.
        // Ten digits are refused even when they are leading zeros.
        constexpr qsizetype kMaxDigits = 9;
        skipSpaces();
        qsizetype digits = 0;
        while (digits < m_rest.size() && m_rest[digits] >= u'0' && m_rest[digits] <= u'9')
            ++digits;
        if (digits == 0 || digits > kMaxDigits)
            return std::nullopt;
        const int value = m_rest.first(digits).toInt();
        m_rest = m_rest.mid(digits);
        return value;
    }
    bool atEnd() {
        skipSpaces();
        return m_rest.isEmpty();
    }

private:
    void skipSpaces() {
        while (!m_rest.isEmpty() && (m_rest.front() == u' ' || m_rest.front() == u'\t'))
            m_rest = m_rest.mid(1);
    }

    QStringView m_rest;
};

} // namespace

// "2/8 (0/2)" reads as 2 new, 8 old, 0 urgent new and 2 urgent old; "2/8" alone leaves both urgent
// counts at 0. "2/8 x" fails at the end check and "2/" at the missing second count.
std::optional<VoiceMessages> voiceMessagesIn(QStringView value) {
    CountReader reader(value);
    VoiceMessages voice;
    // Writes its two results only when both counts and the slash between them were read.
    const auto pair = [&](int& first, int& second) {
        const std::optional<int> a = reader.count();
        if (!a || !reader.take(u'/'))
            return false;
        const std::optional<int> b = reader.count();
        if (!b)
            return false;
        first = *a;
        second = *b;
        return true;
    };
    if (!pair(voice.newCount, voice.oldCount))
        return std::nullopt;
    // The urgent part is optional, but once its bracket opens it must be complete, or the whole
    // value is refused.
    if (reader.take(u'(')) {
        if (!pair(voice.urgentNew, voice.urgentOld) || !reader.take(u')'))
            return std::nullopt;
    }
    if (!reader.atEnd())
        return std::nullopt;
    return voice;
}

namespace {

// What a wait amounts to for the count: its voice count, at least one.
int waitingCount(const MessageSummary& summary) {
    if (!summary.waiting)
        return 0;
    // A wait counts as one even when the voice count is missing or 0, so the step from no wait to
    // a wait is always a rise.
    return std::max(1, summary.voice ? summary.voice->newCount : 0);
}

} // namespace

// Readable counts win over the waiting flag: they are shown even when the summary says that
// nothing waits.
QString messageSummaryText(const MessageSummary& summary) {
    if (summary.voice)
        return voiceMessagesText(*summary.voice);
    return summary.waiting ? translate(QStringLiteral("Messages Waiting")) : QString();
}

int newVoiceMessages(const MessageSummary& summary) {
    return summary.waiting && summary.voice ? summary.voice->newCount : 0;
}

// From no wait to 3 new is 0 to 3, a rise; from 3 new to 2 is none. A wait without counts after 1
// new compares 1 with 1 and is no rise either.
bool newMessagesRose(const MessageSummary& before, const MessageSummary& now) {
    return waitingCount(now) > waitingCount(before);
}

QString voiceMessagesText(const VoiceMessages& voice) {
    const auto counted = [](int count, const char* one, const char* many) {
        // The singular text has its number written out and no placeholder, so only the plural,
        // which 0 also takes, gets the count filled in.
        return count == 1 ? translate(QString::fromLatin1(one))
                          : translate(QString::fromLatin1(many)).arg(count);
    };
    QString text = counted(voice.newCount, "1 new", "%1 new") + QStringLiteral(", ") +
                   counted(voice.oldCount, "1 old", "%1 old");
    if (voice.urgentNew > 0)
        text += QStringLiteral(", ") + counted(voice.urgentNew, "1 urgent", "%1 urgent");
    return text;
}

// The first "Signal" line decides, even with an empty value: the search ends there and the result
// is nullopt. "Signal=5" gives '5', and "Signal=12" gives '1'.
std::optional<QChar> dtmfRelaySignal(QStringView body) {
    std::optional<QChar> signal;
    forEachField(body, u'=', [&](QStringView name, QStringView value) {
        if (name.compare(u"Signal", Qt::CaseInsensitive) != 0)
            return true;
        if (!value.isEmpty())
            signal = value.front();
        return false;
    });
    return signal;
}

std::optional<QString> reasonText(QStringView reason) {
    const qsizetype start = reason.indexOf(u"text=\"");
    if (start < 0)
        return std::nullopt;
    // Skips the 6 characters of text=" to the first character of the content.
    const qsizetype from = start + 6;
    const qsizetype end = reason.indexOf(u'"', from);
    // Without a closing quote, the rest of the header is taken as the text.
    return (end < 0 ? reason.mid(from) : reason.mid(from, end - from)).toString();
}

QString transferTargetText(const ParsedUri& target, bool sipAccount, const QString& accountDomain) {
    if (target.user.isEmpty())
        return target.host;
    if (!sipAccount || target.host.compare(accountDomain, Qt::CaseInsensitive) != 0)
        return target.user + u'@' + target.host;
    return target.user;
}

QString transferStatusText(const QString& status, bool final) {
    QString text = translate(QStringLiteral("Call Transfer")) + QStringLiteral(": ") + status;
    if (final)
        text += QStringLiteral(" [") + translate(QStringLiteral("Final")) + u']';
    return text;
}

} // namespace tallux
