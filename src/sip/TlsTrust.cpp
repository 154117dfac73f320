// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/TlsTrust.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/Accounts.h"
#include "sip/EngineEvents.h"
#include "sip/EngineLog.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/StackSettings.h"
#include "sip/StatusIcons.h"

#include <pjsip/sip_transport_tls.h>

namespace tallux {

namespace {

// Decides whether an outgoing TLS connection may be used and lets the user pin a certificate that
// was refused. The check runs as the transport connects: it describes the peer's certificate,
// judges it against the published pin, and on refusal shuts the transport down and posts an event.
// On the window thread the refusal is remembered here and shown. Trusting it stores the
// fingerprint with the account, publishes the settings and reloads the account, so the next
// connection is judged with the new pin.
std::optional<ServerCertificate> g_refused; // window thread

QString text(const pj_str_t& s) {
    return QString::fromUtf8(s.ptr, int(s.slen));
}

QDateTime utc(const pj_time_val& time) {
    return QDateTime::fromSecsSinceEpoch(time.sec, Qt::UTC);
}

// The stack's subject and issuer: the whole name ("/CN=a/O=b" as "CN=a,
// O=b"), else the common name.
template <typename Name> QString nameOf(const Name& name) {
    if (name.info.slen <= 0)
        return text(name.cn);
    const QString whole = text(name.info);
    // A name without the leading slash is not in the "/CN=a/O=b" form and is shown as it came.
    if (!whole.startsWith(u'/'))
        return whole;
    return whole.mid(1).split(u'/', Qt::SkipEmptyParts).join(QStringLiteral(", "));
}

// Without certificate details only `server` is filled. The fingerprint then stays empty and can
// match no pin.
ServerCertificate describe(const pjsip_transport& transport, const pj_ssl_cert_info* info) {
    ServerCertificate c;
    c.server = QStringLiteral("%1:%2")
                   .arg(text(transport.remote_name.host))
                   .arg(transport.remote_name.port);
    if (!info || !info->version)
        return c;
    c.subject = nameOf(info->subject);
    c.issuer = nameOf(info->issuer);
    for (unsigned i = 0; i < info->subj_alt_name.cnt; ++i)
        c.altNames << text(info->subj_alt_name.entry[i].name);
    c.validFrom = utc(info->validity.start);
    c.validUntil = utc(info->validity.end);
    // `raw` holds the certificate's PEM text, which is what the fingerprint function parses.
    c.fingerprint = certificateFingerprint(QByteArray(info->raw.ptr, int(info->raw.slen)));
    return c;
}

} // namespace

void onTransportState(pjsip_transport* transport, pjsip_transport_state state,
                      const pjsip_transport_state_info* info) {
    // The same callback reports every state change of every transport; only a new connection that
    // carries TLS details is of interest.
    if (state != PJSIP_TP_STATE_CONNECTED || !transport || !info || !info->ext_info)
        return;
    if (transport->key.type != PJSIP_TRANSPORT_TLS && transport->key.type != PJSIP_TRANSPORT_TLS6)
        return;
    // Incoming connections show no server certificate to judge.
    if (transport->dir != PJSIP_TP_DIR_OUTGOING)
        return;
    const auto* tls = static_cast<const pjsip_tls_state_info*>(info->ext_info);
    const pj_ssl_sock_info* ssl = tls->ssl_sock_info;
    if (!ssl)
        return;
    const pj_ssl_cert_info* peer = ssl->remote_cert_info;
    ServerCertificate certificate = describe(*transport, peer);
    // The stack adds a name that does not match to the chain's own checks.
    const bool verified = peer && peer->version && ssl->verify_status == PJ_SSL_CERT_ESUCCESS;
    // Runs on a stack thread, so the pin comes from the published copy and not from the settings
    // store.
    const QString pin = stackSettings()->accountTlsCertificate;
    const CertificateVerdict verdict = judgeCertificate(verified, certificate.fingerprint, pin);
    if (verdict == CertificateVerdict::Accepted)
        return;
    certificate.problems = certificateProblems(ssl->verify_status);
    // The status can be free of known flags and the verdict still a refusal, for example when the
    // peer's details are missing. The user then still gets a reason.
    if (certificate.problems.isEmpty())
        certificate.problems << QStringLiteral("Issued by an unknown authority");
    certificate.changed = verdict == CertificateVerdict::Changed;
    certificate.pinned = pin;
    // Done inside the connected callback, so the stack does not pick this transport for new
    // requests.
    pjsip_transport_shutdown(transport);
    logInfo(
        QStringLiteral("TLS connection to %1 refused before any request: certificate %2 %3 (%4)")
            .arg(certificate.server, certificate.fingerprint,
                 certificate.changed ? QStringLiteral("differs from the pinned one")
                                     : QStringLiteral("is not trusted"),
                 certificate.problems.join(QStringLiteral(", "))));
    // The event takes the certificate's contents, so this has to come after the log entry that
    // reads them.
    if (engineWindowExists())
        postEngineEvent(new ServerCertificateEvent(std::move(certificate)));
}

// Refers to the remembered refusal itself, which the next refusal, forgetting or trusting changes.
// Window thread only.
const std::optional<ServerCertificate>& refusedServerCertificate() {
    return g_refused;
}

void forgetRefusedServerCertificate() {
    g_refused.reset();
}

QString refusalText(const ServerCertificate& certificate) {
    return translate(certificate.changed ? QStringLiteral("The server's certificate has changed")
                                         : QStringLiteral("Server certificate not trusted"));
}

void onServerCertificateRefused(const ServerCertificate& certificate) {
    // Compared before `g_refused` is overwritten. Reconnecting to the same server repeats the
    // refusal; the status line is set each time, but the window or balloon appears only for a new
    // fingerprint or a different verdict.
    const bool seen = g_refused && g_refused->fingerprint == certificate.fingerprint &&
                      g_refused->changed == certificate.changed;
    g_refused = certificate;
    const QString shown = refusalText(certificate);
    setStatus(shown, kIconError, false);
    if (seen)
        return;
    EngineUi& ui = engineUi();
    if (ui.mainWindowOnScreen())
        ui.showServerCertificate(certificate);
    else
        ui.showTrayBalloon({}, shown, true);
}

bool trustServerCertificate(const ServerCertificate& certificate) {
    SettingsStore& store = settingsStore();
    // Needs an active SIP account to hold the pin. An empty fingerprint would be saved as no pin
    // at all.
    if (store.accountId < 1 || certificate.fingerprint.isEmpty())
        return false;
    // The stored record is loaded afresh and only its pin changed, so saving does not write other
    // values from memory.
    AccountRecord record;
    if (!store.loadAccount(store.accountId, record))
        return false;
    record.tlsCertificate = certificate.fingerprint;
    if (!store.saveAccount(store.accountId, record))
        return false;
    // Memory follows only after the save succeeded; a failure leaves the old pin and the
    // remembered refusal in place.
    store.account.tlsCertificate = certificate.fingerprint;
    // `certificate` may refer to the remembered refusal itself, so it must not be used after this
    // reset.
    g_refused.reset();
    // Must come before the reload: the new connection is checked on a stack thread, which would
    // otherwise still read the old pin and refuse again.
    publishStackSettings();
    if (engineStarted)
        reloadActiveAccount();
    return true;
}

} // namespace tallux
