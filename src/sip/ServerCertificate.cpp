// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/ServerCertificate.h"

#include <pj/ssl_sock.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace tallux {

namespace {

// Turns a server certificate into the three things a trust decision needs: its SHA-256 fingerprint
// as text, a verdict, and readable reasons for a failed check. The fingerprint is parsed from PEM
// text and formatted as upper-case hex pairs, and the verdict compares it as a plain string with
// the pin, so both must have that same form. Nothing here keeps state between calls.
QString colonHex(const unsigned char* bytes, unsigned length) {
    QString text;
    text.reserve(int(length) * 3);
    for (unsigned i = 0; i < length; ++i) {
        if (i)
            text += u':';
        text += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

} // namespace

CertificateVerdict judgeCertificate(bool verified, const QString& fingerprint, const QString& pin) {
    if (verified)
        return CertificateVerdict::Accepted;
    // A verified certificate has already returned, so a pin never blocks one; from here on only
    // the pin can lead to acceptance.
    if (pin.isEmpty())
        return CertificateVerdict::Untrusted;
    // An unreadable certificate has an empty fingerprint; with a pin set it gives Changed, not
    // Accepted.
    if (!fingerprint.isEmpty() && fingerprint == pin)
        return CertificateVerdict::Accepted;
    return CertificateVerdict::Changed;
}

QString certificateFingerprint(const QByteArray& pem) {
    // The BIO reads the bytes of `pem` in place, so `pem` must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())),
                                                  &BIO_free);
    if (!bio)
        return {};
    std::unique_ptr<X509, decltype(&X509_free)> certificate(
        PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
    if (!certificate)
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (X509_digest(certificate.get(), EVP_sha256(), digest, &length) != 1)
        return {};
    return colonHex(digest, length);
}

QStringList certificateProblems(unsigned verifyStatus) {
    struct Reason {
        unsigned flags;
        const char* text;
    };
    // The flags are an enumeration whose top bit makes some of them negative.
    static const Reason reasons[] = {
        {unsigned(PJ_SSL_CERT_EISSUER_NOT_FOUND | PJ_SSL_CERT_EUNTRUSTED |
                  PJ_SSL_CERT_EISSUER_MISMATCH),
         "Issued by an unknown authority"},
        {unsigned(PJ_SSL_CERT_EIDENTITY_NOT_MATCH), "Issued for another name"},
        {unsigned(PJ_SSL_CERT_EVALIDITY_PERIOD), "Expired or not yet valid"},
        {unsigned(PJ_SSL_CERT_EREVOKED), "Revoked"},
        {unsigned(PJ_SSL_CERT_EINVALID_FORMAT | PJ_SSL_CERT_EINVALID_PURPOSE |
                  PJ_SSL_CERT_ECHAIN_TOO_LONG | PJ_SSL_CERT_ECRL_FAILURE |
                  PJ_SSL_CERT_EWEAK_SIGNATURE | PJ_SSL_CERT_EUNKNOWN),
         "Not valid for this server"},
    };
    QStringList problems;
    // Each row adds its text at most once, however many of its flags are set, and the order is the
    // table's. A status of 0 gives an empty list.
    for (const Reason& reason : reasons) {
        if (verifyStatus & reason.flags)
            problems << QString::fromLatin1(reason.text);
    }
    return problems;
}

} // namespace tallux
