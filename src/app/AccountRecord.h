// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QString>

namespace tallux {

// The longest password the account dialog takes; it round-trips through the
// settings file and configuration exports.
inline constexpr int kMaxPasswordLength = 1000;

// One SIP account: a section [AccountN] of the settings file. The password is
// plain text in memory and stored enciphered.
struct AccountRecord {
    QString label;
    QString server; // registrar host[:port]; empty = does not register
    QString proxy;  // outbound proxies separated by single spaces
    QString username;
    QString domain;   // an account without a domain counts as absent
    QString authID;   // login; empty = use username
    QString password; // plain text
    bool hasCredentials = false;
    QString displayName;
    QString dialingPrefix;
    QString dialPlan;
    QString hideCID;   // "", "soft", "hard"
    QString SRTP;      // "", "optional", "mandatory", "dtls-sdes", "dtls"
    QString transport; // "udp", "tcp", "tls", "" (automatic)
    QString publicAddr;
    int registerRefresh = 300;
    int keepAlive = 15;
    bool publish = false;
    bool ICE = false;
    bool allowRewrite = false;
    bool disableSessionTimer = false;
    // The TLS server certificate trusted for this account although the
    // system's authorities do not verify it: its SHA-256 fingerprint.
    QString tlsCertificate;
    // Dialled by the dial pad's voicemail button; with it, or with
    // subscribeMWI, the account subscribes to its box's message summaries.
    QString voicemailNumber;
    bool subscribeMWI = false;

    bool operator==(const AccountRecord&) const = default;
};

} // namespace tallux
