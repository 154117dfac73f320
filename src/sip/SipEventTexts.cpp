#include "sip/SipEventTexts.h"

#include "app/Translate.h"

#include <QStringList>

namespace tallux {

namespace {

// "name<separator>value" lines, both trimmed; lines without a name skipped.
template <typename Visit> void forEachField(QStringView body, QChar separator, Visit visit) {
    for (QStringView line : body.tokenize(u'\n')) {
        const qsizetype at = line.indexOf(separator);
        const QStringView name = (at < 0 ? line : line.first(at)).trimmed();
        if (name.isEmpty())
            continue;
        const QStringView value = at < 0 ? QStringView() : line.mid(at + 1).trimmed();
        if (!visit(name, value))
            return;
    }
}

} // namespace

bool messagesWaitingIn(QStringView body) {
    bool waiting = false;
    forEachField(body, u':', [&](QStringView name, QStringView value) {
        if (name.compare(u"Messages-Waiting", Qt::CaseInsensitive) != 0)
            return true;
        waiting = value.compare(u"yes", Qt::CaseInsensitive) == 0;
        return false;
    });
    return waiting;
}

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
    const qsizetype from = start + 6;
    const qsizetype end = reason.indexOf(u'"', from);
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
