// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The certificate a TLS server showed, and whether the program accepts it:
// a certificate the system's authorities verify (name included) needs
// nothing more; any other is accepted only when its SHA-256 fingerprint is
// the one pinned for the account ([AccountN] tlsCertificate). Any thread.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tallux {

struct ServerCertificate {
    QString server; // host:port the connection went to
    QString subject;
    QStringList altNames;
    QString issuer;
    QDateTime validFrom;  // UTC
    QDateTime validUntil; // UTC
    QString fingerprint;  // SHA-256, "AB:CD:..."
    QStringList problems; // why verification failed, English texts of the pack
    QString pinned;       // the account's pin when the connection was refused
    bool changed = false; // refused because it differs from the pin

    bool operator==(const ServerCertificate&) const = default;
};

enum class CertificateVerdict { Accepted, Untrusted, Changed };

// `verified`: the system's authorities verify the chain and the name matches.
CertificateVerdict judgeCertificate(bool verified, const QString& fingerprint, const QString& pin);

// The SHA-256 fingerprint of a PEM certificate, as `openssl x509
// -fingerprint -sha256` prints it; empty when the text holds none.
QString certificateFingerprint(const QByteArray& pem);

// The stack's verification flags (PJ_SSL_CERT_E...) as the reasons shown.
QStringList certificateProblems(unsigned verifyStatus);

} // namespace tallux
