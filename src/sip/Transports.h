// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The stack's UDP, TCP and TLS transports and their fallbacks. Window thread only.
#include <QString>

namespace tallux {

// Creates the transports for the current settings into engineState().
void createTransports();

// The file of authorities that TLS servers' certificates are verified
// against, from the next engine start on; empty for the system's own.
void setTlsAuthorities(const QString& caListFile);

} // namespace tallux
