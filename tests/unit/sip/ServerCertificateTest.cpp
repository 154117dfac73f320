// SPDX-License-Identifier: GPL-2.0-or-later
// What decides whether a TLS server's certificate is accepted, and how it is
// shown: its fingerprint as openssl prints it, the verdict against the
// account's pin, and the reasons behind the stack's verification flags.
#include "sip/ServerCertificate.h"

#include <QFile>

#include <gtest/gtest.h>
#include <pj/ssl_sock.h>

using namespace tallux;

namespace {

// `openssl x509 -in tests/fixtures/certificates/server.pem -noout
// -fingerprint -sha256`
const QString kFixtureFingerprint =
    QStringLiteral("6E:E7:6D:C7:A8:F3:A0:6F:15:25:2E:F8:4A:51:9D:03:68:70:4B:6A:CA:8C:53:85:DA:"
                   "95:02:15:E3:09:39:BD");

// Returns nothing when the file cannot be read; the caller has to check, as an empty text is also
// a valid input for the function under test.
QByteArray fixture() {
    QFile file(QStringLiteral(TALLUX_FIXTURES "/certificates/server.pem"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(CertificateFingerprint, IsTheSha256OpensslPrintsOrNothing) {
    const QByteArray pem = fixture();
    // Stops here without the file, since the damaged copy below indexes into the text.
    ASSERT_FALSE(pem.isEmpty());
    EXPECT_EQ(certificateFingerprint(pem), kFixtureFingerprint);
    // Text around the certificate, as the stack may hand it.
    EXPECT_EQ(certificateFingerprint("subject=/CN=x\n" + pem + "\n"), kFixtureFingerprint);
    EXPECT_EQ(certificateFingerprint({}), QString());
    // The PEM frame is right but its content is no certificate, which gives the same empty result
    // as no text.
    EXPECT_EQ(
        certificateFingerprint("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"),
        QString());
    QByteArray damaged = pem;
    // Swaps one character in the middle for a different one, whatever it was: an A becomes B,
    // anything else becomes A.
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    // Leaves open whether the damaged text still parses; it must just not pass for the original.
    EXPECT_NE(certificateFingerprint(damaged), kFixtureFingerprint);
}

TEST(CertificateVerdicts, TheSystemsTrustOrThePinAcceptsAnythingElseIsRefused) {
    const QString shown = kFixtureFingerprint;
    // Replaces the first byte, 6E, with 00. The copy is needed because replace changes the string
    // in place.
    const QString other = QString(kFixtureFingerprint).replace(0, 2, QStringLiteral("00"));
    // Verification by the system decides first, so a different pin does no harm there. Otherwise
    // the pin decides: equal is Accepted, different is Changed, and none is Untrusted.
    const struct {
        const char* what;
        bool verified;
        // Empty means no certificate was shown. With an empty pin the two strings are equal, yet
        // the verdict must be Untrusted and not a match.
        QString fingerprint;
        QString pin;
        CertificateVerdict verdict;
    } cases[] = {
        {"verified, no pin", true, shown, {}, CertificateVerdict::Accepted},
        {"verified, another pin", true, shown, other, CertificateVerdict::Accepted},
        {"unverified, no pin", false, shown, {}, CertificateVerdict::Untrusted},
        {"unverified, its pin", false, shown, shown, CertificateVerdict::Accepted},
        {"unverified, another pin", false, shown, other, CertificateVerdict::Changed},
        {"no certificate, a pin", false, {}, shown, CertificateVerdict::Changed},
        {"no certificate, no pin", false, {}, {}, CertificateVerdict::Untrusted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judgeCertificate(c.verified, c.fingerprint, c.pin), c.verdict) << c.what;
}

TEST(CertificateProblems, NameEachReasonOnce) {
    const struct {
        // A set of bits, so several problems can come at once. An untrusted certificate with an
        // unknown issuer sets two bits but is reported with one text.
        unsigned flags;
        // Compared in order: the wrong name comes before the validity period, however the flags
        // were combined.
        QStringList problems;
    } cases[] = {
        {PJ_SSL_CERT_ESUCCESS, {}},
        {PJ_SSL_CERT_EISSUER_NOT_FOUND, {QStringLiteral("Issued by an unknown authority")}},
        {PJ_SSL_CERT_EUNTRUSTED | PJ_SSL_CERT_EISSUER_NOT_FOUND,
         {QStringLiteral("Issued by an unknown authority")}},
        {unsigned(PJ_SSL_CERT_EIDENTITY_NOT_MATCH), {QStringLiteral("Issued for another name")}},
        {unsigned(PJ_SSL_CERT_EVALIDITY_PERIOD | PJ_SSL_CERT_EIDENTITY_NOT_MATCH),
         {QStringLiteral("Issued for another name"), QStringLiteral("Expired or not yet valid")}},
        {PJ_SSL_CERT_EREVOKED, {QStringLiteral("Revoked")}},
        {unsigned(PJ_SSL_CERT_EUNKNOWN), {QStringLiteral("Not valid for this server")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(certificateProblems(c.flags), c.problems) << c.flags;
}
