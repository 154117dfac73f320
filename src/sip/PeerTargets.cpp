// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/PeerTargets.h"

#include "sip/StackSettings.h"

#include <pjsua-lib/pjsua.h>

namespace tallux {

namespace {

QString withoutBrackets(QString host) {
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    return host;
}

// "host", "host:port", "[v6]" or "[v6]:port".
std::pair<QString, int> splitHostPort(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype colon = -1;
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        if (close > 0 && close + 1 < trimmed.size() && trimmed[close + 1] == u':')
            colon = close + 1;
    } else if (trimmed.count(u':') == 1) {
        colon = trimmed.indexOf(u':');
    }
    if (colon < 0)
        return {withoutBrackets(trimmed), 0};
    return {withoutBrackets(trimmed.left(colon)), trimmed.mid(colon + 1).toInt()};
}

QString text(const pj_str_t& s) {
    return QString::fromUtf8(s.ptr, qsizetype(s.slen));
}

} // namespace

bool targetAllowed(const TargetAddress& target, const TargetRule& rule) {
    const bool sips = target.scheme.compare(u"sips", Qt::CaseInsensitive) == 0;
    if ((!sips && target.scheme.compare(u"sip", Qt::CaseInsensitive) != 0) ||
        target.host.isEmpty() || target.maddr)
        return false;
    if (!rule.sipAccount) {
        const QString peer = splitHostPort(rule.peerHost).first;
        return !peer.isEmpty() && target.host.compare(peer, Qt::CaseInsensitive) == 0;
    }
    const auto [domain, domainPort] = splitHostPort(rule.domain);
    if (domain.isEmpty() || target.host.compare(domain, Qt::CaseInsensitive) != 0)
        return false;
    if (target.port == 0)
        return true;
    const int expected = domainPort != 0 ? domainPort : (rule.tls || sips ? 5061 : 5060);
    return target.port == expected;
}

std::optional<TargetAddress> targetAddressOf(const pjsip_uri* uri) {
    if (!uri)
        return std::nullopt;
    const auto* inner = static_cast<const pjsip_uri*>(pjsip_uri_get_uri(uri));
    if (!inner)
        return std::nullopt;
    TargetAddress target;
    const pj_str_t* scheme = pjsip_uri_get_scheme(inner);
    if (scheme)
        target.scheme = text(*scheme);
    if (!PJSIP_URI_SCHEME_IS_SIP(inner) && !PJSIP_URI_SCHEME_IS_SIPS(inner))
        return target; // a tel: or other address: no host to follow
    const auto* sip = static_cast<const pjsip_sip_uri*>(static_cast<const void*>(inner));
    target.host = withoutBrackets(text(sip->host));
    target.port = sip->port;
    target.maddr = sip->maddr_param.slen > 0;
    return target;
}

std::optional<TargetAddress> parseTargetAddress(const QString& value) {
    pj_pool_t* pool = pjsua_pool_create("tallux-target", 512, 512);
    if (!pool)
        return std::nullopt;
    // The parser wants a writable buffer that lives as long as the result.
    QByteArray bytes = value.trimmed().toUtf8();
    char* buffer = static_cast<char*>(pj_pool_alloc(pool, pj_size_t(bytes.size()) + 1));
    pj_memcpy(buffer, bytes.constData(), pj_size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    std::optional<TargetAddress> target;
    if (pjsip_uri* uri = pjsip_parse_uri(pool, buffer, pj_size_t(bytes.size()), 0))
        target = targetAddressOf(uri);
    pj_pool_release(pool);
    return target;
}

TargetRule targetRuleFor(int accountId, const QString& peer, const StackSettings& settings) {
    TargetRule rule;
    rule.sipAccount = settings.accountId > 0 && accountId == settings.mainAccountId;
    rule.domain = settings.accountDomain;
    rule.tls = settings.accountTransport.compare(u"tls", Qt::CaseInsensitive) == 0;
    if (!rule.sipAccount) {
        if (std::optional<TargetAddress> address = parseTargetAddress(peer))
            rule.peerHost = address->host;
    }
    return rule;
}

} // namespace tallux
