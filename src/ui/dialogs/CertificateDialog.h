// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The certificate of a TLS server the engine refused: where it connected,
// whom the certificate names and who issued it, its validity, its SHA-256
// fingerprint and why it is not trusted; when it differs from the pin, the
// fingerprint trusted before beside the one shown now. "Trust this
// certificate for this account" pins it and registers again; Cancel leaves
// the account unregistered. Window thread only.
#include "sip/ServerCertificate.h"
#include "ui/controls/BaseDialog.h"

#include <functional>

namespace tallux {

class CertificateDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit CertificateDialog(const ServerCertificate& certificate, QWidget* parent = nullptr);

    const ServerCertificate& certificate() const { return m_certificate; }
    // What "Trust" does (the engine's pin by default); false keeps the
    // dialog open.
    std::function<bool(const ServerCertificate&)> trust;

private:
    void trustClicked();

    ServerCertificate m_certificate;
};

} // namespace tallux
