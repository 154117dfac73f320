// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Address.h"

#include "app/LegacyText.h"
#include "app/SettingsStore.h"

#include <QRegularExpression>

namespace tallux {

namespace {

// Turns typed numbers and SIP texts into URIs for an account, and takes received URIs and identity
// headers apart again. prepareCall is the outgoing path: it splits off the DTMF part, asks
// chooseAccount which account applies, rewrites the number with prefix and dial plan, and ends in
// buildUri. parseUri is the shared reader, used both to choose the account and to name the remote
// party. The functions share this engine pointer and the settings store, so setEngineAccountState
// must have run before an account can be chosen or a transport added.
const EngineAccountState* g_engine = nullptr;

// The begin < end checks in both loops let a text made up wholly of strippable characters end as
// an empty string instead of running past its ends.
QString stripEnds(QString text, QStringView characters) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && characters.contains(text[begin]))
        ++begin;
    while (end > begin && characters.contains(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool isLocalHost(const QString& host) {
    const QString bare = hostWithoutPort(host);
    return bare.compare(u"localhost", Qt::CaseInsensitive) == 0 || isIpv4Address(bare);
}

} // namespace

void setEngineAccountState(const EngineAccountState* state) {
    // The pointer is stored without ownership: the object must stay alive until another state or
    // nullptr is installed.
    g_engine = state;
}

namespace {

// A name-addr split into its display name and the address between the angle
// brackets, so that only the real address decides who is calling: a quoted
// display name may hold "sip:", "<", ">" or "@" of its own. Texts without
// angle brackets are a bare address and come back whole.
struct NameAddr {
    std::optional<QString> displayName; // set only for the bracketed form
    QString address;
};

NameAddr splitNameAddr(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    QString display;
    if (i < text.size() && text[i] == u'"') {
        // A quoted string with its backslash escapes.
        ++i;
        bool closed = false;
        while (i < text.size()) {
            const QChar c = text[i++];
            if (c == u'\\' && i < text.size()) {
                // An escaped character is taken as it is, so \" adds a quote to the name and does
                // not close it.
                display += text[i++];
            } else if (c == u'"') {
                closed = true;
                break;
            } else {
                display += c;
            }
        }
        if (!closed)
            return {QString(), {}}; // no address follows an unclosed name
        const qsizetype open = text.indexOf(u'<', i);
        // A quoted name may be followed by a bare address: "Bob" sip:bob@host gives the name Bob
        // and the address sip:bob@host.
        if (open < 0)
            return {display, text.mid(i).trimmed()};
        // Text between the closing quote and the "<" joins the name; cleanDisplayName later strips
        // the spaces this leaves at the ends.
        display += text.mid(i, open - i);
        i = open;
    } else {
        const qsizetype open = text.indexOf(u'<', i);
        if (open < 0)
            return {std::nullopt, text};
        display = text.mid(i, open - i);
        i = open;
    }
    // text[i] is the "<" of the address; header parameters after ">" are not part of it.
    const qsizetype close = text.indexOf(u'>', i + 1);
    // A missing ">" is accepted: the length -1 makes mid() take everything to the end.
    // assertedIdentity relies on this, as its cut at ";" can remove the closing bracket.
    return {display, text.mid(i + 1, close < 0 ? -1 : close - i - 1)};
}

QString cleanDisplayName(const QString& name) {
    // Stripping comes before the comparison, so that "Unknown" still in its quotes is recognised
    // and cleared too.
    QString cleaned = stripEnds(name, u" \"<");
    if (cleaned.compare(u"unknown", Qt::CaseInsensitive) == 0)
        cleaned.clear();
    return cleaned;
}

} // namespace

ParsedUri parseUri(const QString& input) {
    ParsedUri uri;
    const NameAddr nameAddr = splitNameAddr(input);
    QString text = nameAddr.address;
    // splitNameAddr has already removed the bracket of a complete name-addr; this catches a bare
    // address that ends in a stray ">", such as sip:a@host>.
    if (text.endsWith(u'>'))
        text.chop(1);
    const qsizetype sip = text.indexOf(u"sip:");
    qsizetype restStart = 0;
    if (sip >= 0) {
        // Text before "sip:" is a display name only in the form without brackets.
        if (sip > 0 && !nameAddr.displayName)
            uri.displayName = cleanDisplayName(text.left(sip));
        restStart = sip + 4;
    }
    // A name found by splitNameAddr wins even when it is empty, so an address in brackets never
    // gets its name from text before "sip:".
    if (nameAddr.displayName)
        uri.displayName = cleanDisplayName(*nameAddr.displayName);
    QString rest = text.mid(restStart);
    // Without an "@" the user stays empty and the whole rest is taken as the host: "100" parses to
    // host "100". Callers that want a number must allow for that.
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        uri.user = rest.left(at);
        rest = rest.mid(at + 1);
    }
    qsizetype separator = rest.indexOf(u';');
    if (separator < 0)
        separator = rest.indexOf(u'?');
    if (separator >= 0) {
        uri.host = rest.left(separator);
        uri.parameters = rest.mid(separator);
    } else {
        uri.host = rest;
        if (const qsizetype comma = uri.host.indexOf(u','); comma >= 0) {
            uri.extra = uri.host.mid(comma);
            uri.host.truncate(comma);
        }
    }
    return uri;
}

QString formatUri(const ParsedUri& uri) {
    QString text = uri.user + u'@' + uri.host;
    if (!uri.parameters.isEmpty())
        text += u';' + uri.parameters;
    text = QStringLiteral("<sip:") + text + u'>';
    if (!uri.displayName.isEmpty())
        text = u'"' + uri.displayName + QStringLiteral("\" ") + text;
    if (!uri.extra.isEmpty())
        text += u',' + uri.extra;
    return text;
}

QString addTransportParameter(const QString& uri, const AccountRecord& account) {
    QString parameter;
    // Without an installed engine, or when the engine lacks the transport, the URI comes back
    // unchanged. UDP and automatic transport never add a parameter.
    if (account.transport == u"tcp" && g_engine && g_engine->hasTcpTransport())
        parameter = QStringLiteral(";transport=tcp");
    else if (account.transport == u"tls" && g_engine && g_engine->hasTlsTransport())
        parameter = QStringLiteral(";transport=tls");
    if (parameter.isEmpty())
        return uri;
    QString result = uri;
    // URI parameters must stand before the "?" that starts the URI headers: sip:a@h?x=1 becomes
    // sip:a@h;transport=tcp?x=1.
    const qsizetype query = result.indexOf(u'?');
    return query >= 0 ? result.insert(query, parameter) : result + parameter;
}

QString buildUri(const QString& input, bool useLocalAccount, const QString& domainOverride,
                 bool noTransport) {
    const SettingsStore& store = settingsStore();
    QString target = input;
    if (!target.toLower().contains(u"sip:"))
        target.prepend(QStringLiteral("sip:"));
    if (!useLocalAccount) {
        if (store.accountId != 0 && !target.contains(u'@'))
            target += u'@' + (domainOverride.isEmpty() ? store.account.domain : domainOverride);
    } else if (!target.contains(u'@') && !store.localAccount.domain.isEmpty()) {
        target += u'@' + store.localAccount.domain;
    }
    const AccountRecord& account = useLocalAccount ? store.localAccount : store.account;
    // The closing bracket is taken off and put back so that the transport lands inside it; after
    // the ">" it would be a header parameter and not part of the URI.
    if (target.endsWith(u'>')) {
        target.chop(1);
        if (!noTransport)
            target = addTransportParameter(target, account);
        return target + u'>';
    }
    if (!noTransport)
        target = addTransportParameter(target, account);
    return u'<' + target + u'>';
}

std::optional<ChosenAccount> chooseAccount(const QString& target) {
    // No result means that no call can be placed now: there is no engine, it is not running, or
    // neither account is added to it.
    if (!g_engine || !g_engine->engineRunning())
        return std::nullopt;
    const ParsedUri uri = parseUri(target);
    const int sipId = g_engine->sipAccountId();
    const int localId = g_engine->localAccountId();
    ChosenAccount chosen;
    if (sipId >= 0 && localId >= 0) {
        chosen.local = uri.host != settingsStore().account.domain && isLocalHost(uri.host);
    } else if (sipId >= 0) {
        chosen.local = false;
    } else if (localId >= 0) {
        chosen.local = true;
    } else {
        return std::nullopt;
    }
    chosen.accountId = chosen.local ? localId : sipId;
    chosen.uri = buildUri(target, chosen.local).toUtf8();
    return chosen;
}

namespace {

struct DialRule {
    QRegularExpression expression;
    QStringList replacements; // one per "<match:replacement>" group, in order
};

// A rule's text as a regular expression: "<match:replacement>" becomes a
// group; "." repeats the previous element, "x" is any one character, braces
// are the groups; "+" and parentheses are literal, as in numbers.
DialRule compileDialRule(const QString& rule) {
    // The work has two passes: the first turns each "<match:replacement>" into "{match}" and puts
    // the replacement aside, the second translates the characters. Replacements skip the second
    // pass, so a "+" or "x" in them stays literal. For "<0:+49>x." the pattern is "{0}x.", the
    // expression "^(0).*$" and the replacement "+49".
    DialRule compiled;
    QString pattern;
    for (qsizetype i = 0; i < rule.size(); ++i) {
        if (rule[i] != u'<') {
            pattern += rule[i];
            continue;
        }
        const qsizetype close = rule.indexOf(u'>', i + 1);
        const QString inner = close < 0 ? rule.mid(i + 1) : rule.mid(i + 1, close - i - 1);
        if (const qsizetype colon = inner.indexOf(u':'); colon >= 0) {
            pattern += u'{' + inner.left(colon) + u'}';
            compiled.replacements << inner.mid(colon + 1);
        } else {
            // Without a colon there is nothing to replace, so the text is matched as if the angle
            // brackets were not there.
            pattern += inner;
        }
        // For an unclosed "<" the rest of the rule has been used up, and setting i to the size
        // ends the loop.
        i = close < 0 ? rule.size() : close;
    }
    QString regex;
    for (QChar c : pattern) {
        switch (c.unicode()) {
        case u'.':
            regex += u'*';
            break;
        case u'x':
        case u'X':
            regex += u'.';
            break;
        case u'{':
            regex += u'(';
            break;
        case u'}':
            regex += u')';
            break;
        case u'+':
        case u'(':
        case u')':
            regex += u'\\' + QString(c);
            break;
        default:
            regex += c;
        }
    }
    // The anchors make a rule cover the whole number; a rule that fits only its beginning does not
    // match.
    compiled.expression.setPattern(u'^' + regex + u'$');
    return compiled;
}

// The rules of a plan, compiled when the plan differs from the last one asked
// for (on this thread): naming a caller dials every contact through them.
// Rules that do not compile are left out.
const std::vector<DialRule>& compiledDialPlan(const QString& plan) {
    thread_local QString compiledPlan;
    thread_local std::vector<DialRule> rules;
    // The returned reference points into this thread's cache: it holds until the next call on the
    // same thread with a different plan, so callers must not keep it.
    if (plan == compiledPlan)
        return rules;
    // The plan is remembered before compiling, so a plan without a single valid rule is cached as
    // well and not compiled again on each call.
    compiledPlan = plan;
    rules.clear();
    const QString text = stripEnds(plan, u" ()");
    if (text.isEmpty())
        return rules;
    for (const QString& rule : text.split(u'|')) {
        DialRule compiled = compileDialRule(rule);
        if (compiled.expression.isValid()) {
            compiled.expression.optimize();
            rules.push_back(std::move(compiled));
        }
    }
    return rules;
}

} // namespace

QString applyDialPlan(const QString& plan, const QString& number) {
    // Rules are tried in the order of the plan and the first match decides, so specific rules must
    // stand before general ones.
    for (const DialRule& rule : compiledDialPlan(plan)) {
        const QRegularExpressionMatch match = rule.expression.match(number);
        if (!match.hasMatch())
            continue;
        QString result;
        qsizetype position = 0;
        for (int group = 1; group <= match.lastCapturedIndex(); ++group) {
            const qsizetype start = match.capturedStart(group);
            if (start < 0)
                continue; // a group that took no part leaves the text as it is
            result += number.mid(position, start - position);
            // Groups count from 1 and replacements from 0. With "<0:+49>x." the number 030123 has
            // "0" in group 1, which becomes "+49", and the remaining "30123" is appended below:
            // +4930123. A group without a replacement keeps its own text.
            result += group - 1 < rule.replacements.size() ? rule.replacements[group - 1]
                                                           : match.captured(group);
            position = match.capturedEnd(group);
        }
        return result + number.mid(position);
    }
    return {};
}

QString dialRulesState() {
    const SettingsStore& store = settingsStore();
    const bool running = g_engine && g_engine->engineRunning();
    const QChar yes(u'1');
    const QChar no(u'0');
    // Whatever else prepareCall comes to read must be added here, or results kept by callers go
    // stale. The transport is left out because prepareCall builds its URI without one. The NUL
    // separator keeps neighbouring fields apart, so that "1","23" and "12","3" give different
    // texts.
    return QStringList{store.account.dialingPrefix,
                       store.account.dialPlan,
                       store.account.domain,
                       store.localAccount.domain,
                       store.accountId != 0 ? yes : no,
                       running ? yes : no,
                       running && g_engine->sipAccountId() >= 0 ? yes : no,
                       running && g_engine->localAccountId() >= 0 ? yes : no}
        .join(QChar(0));
}

PreparedCall prepareCall(const QString& typed, bool skipRules) {
    PreparedCall prepared;
    QString number = typed;
    // The comma must have text on both sides: "123,456" gives the number 123 and the suffix
    // ",456", while a leading or trailing comma stays in the number.
    if (const qsizetype comma = number.indexOf(u','); comma > 0 && comma < number.size() - 1) {
        prepared.dtmfSuffix = number.mid(comma);
        number.truncate(comma);
    }
    const std::optional<ChosenAccount> chosen = chooseAccount(number);
    const bool local = chosen && chosen->local;
    const AccountRecord& account = settingsStore().account;
    // A target already in angle brackets is a finished address, and calls through the local
    // account have no dialing rules, so both skip the rewriting.
    const bool rewrite = !skipRules && !(number.contains(u'<') && number.contains(u'>')) && !local;
    if (rewrite) {
        if (isPhoneNumber(number)) {
            static const QRegularExpression separators(QStringLiteral("[.\\-()/ ]"));
            number.remove(separators);
            // The length is taken after the separators are gone and counts a leading "+"; shorter
            // numbers, such as extensions, get no prefix. With prefix "00", "+49 30 123" becomes
            // +4930123 and then 004930123.
            if (!account.dialingPrefix.isEmpty() && number.size() >= 4) {
                if (number.startsWith(u'+'))
                    number.remove(0, 1);
                number.prepend(account.dialingPrefix);
            }
        }
        // The plan sees the number with the prefix already applied, so its rules must be written
        // for that form. It also runs on text that is not a phone number.
        if (!account.dialPlan.isEmpty())
            number = applyDialPlan(account.dialPlan, number);
    }
    // The transport is left out here because chooseAccount adds it when given this URI; adding it
    // in both places would put the parameter in twice.
    prepared.uri = buildUri(number, local, {}, true);
    return prepared;
}

bool isPhoneNumber(const QString& text) {
    if (text.isEmpty())
        return false;
    // A leading "+" is part of international numbers; the rest is still checked.
    for (qsizetype i = text.startsWith(u'+') ? 1 : 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!(c >= u'0' && c <= u'9') && !QStringView(u"*#.-()/ ").contains(c))
            return false;
    }
    return true;
}

bool isIpv4Address(const QString& text) {
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    QStringList printed;
    bool allZero = true;
    for (const QString& part : parts) {
        // At most three digits per part also keeps toInt() far from overflow.
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar c : part)
            if (c < u'0' || c > u'9')
                return false;
        const int value = part.toInt();
        if (value > 255)
            return false;
        allZero = allZero && value == 0;
        printed << QString::number(value);
    }
    return !allZero && printed.join(u'.') == text;
}

QString hostWithoutPort(const QString& host) {
    const qsizetype colon = host.indexOf(u':');
    return colon < 0 ? host : host.left(colon);
}

QString assertedIdentity(const std::optional<QString>& pAssertedIdentity,
                         const std::optional<QString>& remotePartyId) {
    const std::optional<QString>& header = pAssertedIdentity ? pAssertedIdentity : remotePartyId;
    // A P-Asserted-Identity header that is present but has no "@" gives an empty result;
    // Remote-Party-Id is not tried in its place.
    if (!header || !header->contains(u'@'))
        return {};
    // The cut is at the first ";" even inside the brackets: <sip:a@h;user=phone> becomes <sip:a@h,
    // which parseUri still reads as user a and host h.
    const qsizetype semicolon = header->indexOf(u';');
    return (semicolon < 0 ? *header : header->left(semicolon)).trimmed();
}

ParsedUri remoteParty(const QString& remoteInfo, const QString& storedIdentity) {
    // Parameters and extra always come from remoteInfo; the stored identity replaces user, host
    // and display name one by one, so a partly filled identity leaves the other fields as they
    // were.
    ParsedUri party = parseUri(remoteInfo);
    if (storedIdentity.isEmpty())
        return party;
    const ParsedUri identity = parseUri(storedIdentity);
    if (!identity.user.isEmpty())
        party.user = identity.user;
    if (!identity.host.isEmpty())
        party.host = identity.host;
    if (!identity.displayName.isEmpty())
        party.displayName = identity.displayName;
    return party;
}

QString fromStackString(const char* text, qsizetype length, bool utf8) {
    // The length alone sets the end, so the text needs no terminating NUL; a null pointer or a
    // length of zero or less gives an empty string.
    if (!text || length <= 0)
        return {};
    return utf8 ? QString::fromUtf8(text, length) : decodeLegacy8Bit(QByteArrayView(text, length));
}

} // namespace tallux
