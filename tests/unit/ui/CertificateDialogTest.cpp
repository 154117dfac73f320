// SPDX-License-Identifier: GPL-2.0-or-later
// The dialog of a refused server certificate: what it shows of the
// certificate, both fingerprints when it changed, and that only its Trust
// button trusts (Return and Cancel do not).
#include "ui/dialogs/CertificateDialog.h"

#include "app/SettingsStore.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// A certificate with fixed values, so two calls with the same argument compare equal. The trust
// test relies on that.
ServerCertificate refused(bool changed) {
    ServerCertificate c;
    c.server = QStringLiteral("pbx.example.org:5061");
    c.subject = QStringLiteral("CN=pbx.example.org, O=Example Office");
    c.altNames = {QStringLiteral("pbx.example.org"), QStringLiteral("192.0.2.10")};
    // The same text as the subject, as in a self-signed certificate.
    c.issuer = QStringLiteral("CN=pbx.example.org, O=Example Office");
    c.validFrom = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    c.validUntil = QDateTime(QDate(2036, 1, 1), QTime(0, 0), Qt::UTC);
    // Thirty-one times "AB:" and a closing "CD" make thirty-two pairs. The different last pair
    // shows whether the end of the text is kept.
    c.fingerprint = QStringLiteral("AB:").repeated(31) + QStringLiteral("CD");
    c.problems = {QStringLiteral("Issued by an unknown authority")};
    c.changed = changed;
    // Just a changed certificate has an earlier fingerprint. Its digits differ from the new one's,
    // so the two labels cannot be mistaken for each other.
    if (changed)
        c.pinned = QStringLiteral("12:").repeated(31) + QStringLiteral("34");
    return c;
}

QString shown(const CertificateDialog& dialog, const char* name) {
    // Labels are found by object name. A missing label gives a marker text, which keeps it apart
    // from a label that is there but empty.
    const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// The fingerprint is shown on lines of sixteen bytes.
QString oneLine(QString text) {
    // The line break stands in place of the colon between the sixteenth and the seventeenth pair,
    // so putting the colon back restores the original text.
    return text.replace(u'\n', u':');
}

} // namespace

TEST(CertificateDialog, ShowsTheCertificateAndBothFingerprintsWhenItChanged) {
    for (const bool changed : {false, true}) {
        const ServerCertificate certificate = refused(changed);
        CertificateDialog dialog(certificate);
        EXPECT_EQ(shown(dialog, "server"), certificate.server);
        EXPECT_EQ(shown(dialog, "subject"), certificate.subject);
        EXPECT_EQ(shown(dialog, "altNames"), QStringLiteral("pbx.example.org, 192.0.2.10"));
        EXPECT_EQ(shown(dialog, "issuer"), certificate.issuer);
        // The form of the date is left open; it just must not be empty.
        EXPECT_FALSE(shown(dialog, "validFrom").isEmpty());
        EXPECT_EQ(shown(dialog, "problems"), QStringLiteral("Issued by an unknown authority"));
        EXPECT_EQ(oneLine(shown(dialog, "fingerprint")), certificate.fingerprint);
        EXPECT_EQ(shown(dialog, "heading"),
                  changed ? QStringLiteral("The server's certificate has changed")
                          : QStringLiteral("Server certificate not trusted"));
        // The label for the earlier fingerprint must not exist at all for an unchanged
        // certificate; an empty one would fail.
        if (changed)
            EXPECT_EQ(oneLine(shown(dialog, "pinned")), certificate.pinned);
        else
            EXPECT_EQ(shown(dialog, "pinned"), QStringLiteral("<none>"));
    }
}

TEST(CertificateDialog, OnlyItsTrustButtonTrusts) {
    const struct {
        const char* what;
        // What the trust callback returns, and so also whether the dialog must end as accepted.
        bool trustSucceeds;
        bool trusted;
        bool stays;
    } cases[] = {
        {"cancel", false, false, false},
        {"return", false, false, false},
        {"trust", true, true, false},
        {"trust that fails", false, true, true},
    };
    settingsStore().accountId = 1;
    for (const auto& c : cases) {
        // A std::string, so that the comparisons below look at the text and not at pointers.
        const std::string what = c.what;
        CertificateDialog dialog(refused(false));
        int trusted = 0;
        // Counts the calls and checks that the dialog hands over the very certificate it shows.
        dialog.trust = [&](const ServerCertificate& certificate) {
            EXPECT_EQ(certificate, refused(false));
            ++trusted;
            return c.trustSucceeds;
        };
        // show() returns at once, unlike exec(), so the click or key can be sent from here.
        dialog.show();
        if (what == "cancel")
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancel")),
                              Qt::LeftButton);
        else if (what == "return")
            QTest::keyClick(&dialog, Qt::Key_Return);
        else
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("trust")),
                              Qt::LeftButton);
        EXPECT_EQ(trusted > 0, c.trusted) << c.what;
        EXPECT_EQ(dialog.isVisible(), c.stays) << c.what;
        // A dialog still open has the result 0, which is QDialog::Rejected, so the row where
        // trusting fails fits this check too.
        EXPECT_EQ(dialog.result(), c.trustSucceeds ? QDialog::Accepted : QDialog::Rejected)
            << c.what;
    }
}
