// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SHA-256 certificate fingerprints as the settings keep them: upper-case hex
// pairs joined by colons, as `openssl x509 -fingerprint -sha256` prints them.
#include <QString>

namespace tallux {

// The text in that one form, or empty when it is no SHA-256 fingerprint
// (lower case and spaces around are accepted).
QString normalisedFingerprint(const QString& text);

} // namespace tallux
