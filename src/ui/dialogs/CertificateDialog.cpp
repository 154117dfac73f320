// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/CertificateDialog.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/TlsTrust.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tallux {

namespace {

// Shows a refused server certificate and lets the user accept it for the account. The constructor
// turns the certificate's fields into rows of selectable text, using the helpers below, and keeps
// a copy of the certificate for later. The trust button leads to trustClicked(), which hands that
// copy to the replaceable trust function and closes the dialog if it agrees; Cancel rejects
// without calling it.
constexpr int kWarningIconSize = 32;

// An empty text becomes "-", so a field the certificate lacks still shows a row with something in
// it. The other helpers rely on this and return an empty string when they have nothing to show.
QLabel* valueLabel(const QString& text, QWidget* parent, bool fixedPitch = false) {
    auto* label = new QLabel(text.isEmpty() ? QStringLiteral("-") : text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // These texts come from the server's certificate. QLabel guesses the format by default and
    // would render markup in them; plain text shows it literally.
    label->setTextFormat(Qt::PlainText);
    // A fingerprint keeps its lines.
    label->setWordWrap(!fixedPitch);
    if (fixedPitch)
        label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return label;
}

// Sixteen bytes a line: the 95 characters fit the dialog's width.
QString fingerprintLines(const QString& fingerprint) {
    // A byte takes three characters, two digits and a separator, so a line starts every 48. Just
    // 47 are copied, which drops the separator at the line's end: 95 characters give 0 to 46 and
    // 48 to 94, two lines of equal length. An empty fingerprint gives no lines.
    constexpr int kLine = 16 * 3;
    QStringList lines;
    for (int i = 0; i < fingerprint.size(); i += kLine)
        lines << fingerprint.mid(i, kLine - 1);
    return lines.join(u'\n');
}

// Numbers only, as the call log shows dates: no month names in another
// language than the interface's.
QString dateText(const QDateTime& time) {
    // An invalid time gives an empty text, which valueLabel() shows as "-".
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace

// The trust function starts as the engine's own and is public, so a caller can replace it after
// construction; it is not called before the button is clicked.
CertificateDialog::CertificateDialog(const ServerCertificate& certificate, QWidget* parent)
    : BaseDialog(parent, true), trust(&trustServerCertificate), m_certificate(certificate) {
    setObjectName(QStringLiteral("certificateDialog"));
    setWindowTitle(translate(QStringLiteral("Server Certificate")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(this);
    // The pixmap is asked for at the dialog's device pixel ratio, so the icon stays sharp on
    // scaled screens.
    icon->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxWarning)
                        .pixmap(QSize(kWarningIconSize, kWarningIconSize), devicePixelRatioF()));
    auto* heading = new QLabel(refusalText(certificate), this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* explanation = new QLabel(
        translate(certificate.changed
                      ? QStringLiteral("The certificate differs from the one trusted for this "
                                       "account. Someone on the network may be intercepting the "
                                       "connection.")
                      : QStringLiteral("The program cannot verify that this server is who it "
                                       "claims to be. Trust it only if you know this certificate "
                                       "belongs to your phone system.")),
        this);
    explanation->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->addWidget(heading);
    texts->addWidget(explanation);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    QStringList problems;
    for (const QString& problem : certificate.problems)
        problems << translate(problem);
    auto* form = new QFormLayout;
    // One call builds a whole row: the title is translated, becomes the label and also names the
    // value for screen readers. The last argument is the object name by which the value can be
    // found, independent of language.
    auto addRow = [&](const char* title, QLabel* value, const char* name) {
        value->setObjectName(QLatin1String(name));
        auto* label = new QLabel(translate(QString::fromLatin1(title)), this);
        label->setBuddy(value);
        value->setAccessibleName(label->text());
        form->addRow(label, value);
    };
    addRow("Server:", valueLabel(certificate.server, this), "server");
    addRow("Subject:", valueLabel(certificate.subject, this), "subject");
    addRow("Alternative names:", valueLabel(certificate.altNames.join(QStringLiteral(", ")), this),
           "altNames");
    addRow("Issuer:", valueLabel(certificate.issuer, this), "issuer");
    addRow("Valid from:", valueLabel(dateText(certificate.validFrom), this), "validFrom");
    addRow("Valid until:", valueLabel(dateText(certificate.validUntil), this), "validUntil");
    addRow("Why it is not trusted:", valueLabel(problems.join(u'\n'), this), "problems");
    // The name "fingerprint" stands for the certificate shown now in both branches. The earlier
    // pin gets a row of its own, directly above, so that the two can be compared line by line.
    if (certificate.changed) {
        addRow("Fingerprint trusted before:",
               valueLabel(fingerprintLines(certificate.pinned), this, true), "pinned");
        addRow("Fingerprint now:",
               valueLabel(fingerprintLines(certificate.fingerprint), this, true), "fingerprint");
    } else {
        addRow("SHA-256 fingerprint:",
               valueLabel(fingerprintLines(certificate.fingerprint), this, true), "fingerprint");
    }

    auto* trustButton =
        new QPushButton(translate(QStringLiteral("Trust this certificate for this account")), this);
    trustButton->setObjectName(QStringLiteral("trust"));
    // A pin belongs to a SIP account: the local one has none.
    trustButton->setEnabled(!certificate.fingerprint.isEmpty() && settingsStore().accountId > 0);
    auto* cancel = new QPushButton(translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Nothing is trusted by a stray Return.
    cancel->setDefault(true);
    connect(trustButton, &QPushButton::clicked, this, &CertificateDialog::trustClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(trustButton);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Read after the layout is filled, since the size hint depends on the rows. The dialog is at
    // least 460 wide, and wider when its contents ask for it.
    setMinimumWidth(qMax(sizeHint().width(), 460));
    // Cancel gets the first focus as well as being the default, so Space also lands on it until
    // the user moves on.
    cancel->setFocus(Qt::OtherFocusReason);
}

// A false result leaves the dialog open for another try or Cancel. The test for an empty function
// comes first because calling an empty std::function throws; without one the dialog simply closes
// as accepted.
void CertificateDialog::trustClicked() {
    if (!trust || trust(m_certificate))
        accept();
}

} // namespace tallux
