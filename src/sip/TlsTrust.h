// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Every TLS connection the engine opens to a server (registration, calls,
// subscriptions, the proxy) is checked once its handshake is done and
// before the first request goes out on it: a certificate the system's
// authorities verify for the server's name passes; any other passes only
// when it is the one pinned for the account ([AccountN] tlsCertificate).
// A refused connection is shut down, the requests waiting for it fail, and
// the window thread learns what the server showed.
#include "sip/ServerCertificate.h"

#include <pjsip.h>

#include <optional>

namespace tallux {

// Stack thread: the stack's transport state callback. The stack sends what
// waits for the connection only after this returns, and not at all once it
// shut the connection down.
void onTransportState(pjsip_transport* transport, pjsip_transport_state state,
                      const pjsip_transport_state_info* info);

// Window thread. The certificate of the last refused connection, until the
// account registers, changes or a pin is set.
const std::optional<ServerCertificate>& refusedServerCertificate();
void forgetRefusedServerCertificate();
// The refusal's report: the status line and, the first time this certificate
// is seen, its dialog (main window on screen) or a tray balloon.
void onServerCertificateRefused(const ServerCertificate& certificate);
// The status line's text for the refusal.
QString refusalText(const ServerCertificate& certificate);
// Pins the certificate for the active account and registers it again. False
// when no SIP account is active or the settings could not be written.
bool trustServerCertificate(const ServerCertificate& certificate);

} // namespace tallux
