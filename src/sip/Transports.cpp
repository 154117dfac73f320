// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Transports.h"

#include "app/SettingsStore.h"
#include "sip/EngineState.h"

#include <QFile>

#include <pjsua-lib/pjsua.h>

namespace tallux {

namespace {

// Certificates of TLS servers are checked against the system's authorities.
const char* const kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

// Static, because pj_str() copies nothing: the configuration only points into these bytes.
QByteArray& tlsAuthorities() {
    static QByteArray file = kSystemCaBundle;
    return file;
}

int create(pjsip_transport_type_e type, unsigned port) {
    pjsua_transport_config config;
    pjsua_transport_config_default(&config);
    config.port = port;
    if (type == PJSIP_TRANSPORT_TLS) {
        QByteArray& authorities = tlsAuthorities();
        if (QFile::exists(QString::fromLocal8Bit(authorities)))
            config.tls_setting.ca_list_file = pj_str(authorities.data());
        // The stack verifies the server's certificate and its name, and the
        // engine's transport check (TlsTrust) judges the result, where a pin
        // of the account's can accept what the authorities do not: a refusal
        // ends the connection before any request goes out on it.
        config.tls_setting.verify_server = PJ_FALSE;
    }
    pjsua_transport_id id = -1;
    return pjsua_transport_create(type, &config, &id) == PJ_SUCCESS ? id : -1;
}

// With a fixed port, one more try on any free port.
int createWithFallback(pjsip_transport_type_e type, unsigned port) {
    int id = create(type, port);
    // If 5061 is taken, for example, the second try asks for port 0. A first try with port 0 is
    // not repeated.
    if (id < 0 && port != 0)
        id = create(type, 0);
    return id;
}

} // namespace

void setTlsAuthorities(const QString& caListFile) {
    tlsAuthorities() =
        caListFile.isEmpty() ? QByteArray(kSystemCaBundle) : caListFile.toLocal8Bit();
}

void createTransports() {
    EngineState& state = engineState();
    state.resetTransports();
    const int sourcePort = settingsStore().sourcePort;
    const bool wanted = localAccountWanted();
    if (sourcePort != 0) {
        state.udpTransportId = createWithFallback(PJSIP_TRANSPORT_UDP, unsigned(sourcePort));
        if (wanted) {
            // On 5060 the transport above already has the port, so it is shared; with 5070 a
            // second one is tried on 5060.
            state.localUdpTransportId = sourcePort == 5060 ? -1 : create(PJSIP_TRANSPORT_UDP, 5060);
            if (state.localUdpTransportId < 0)
                state.localUdpTransportId = state.udpTransportId;
        }
    } else {
        // 5060 is claimed before the system picks a port for the other transport.
        if (wanted)
            state.localUdpTransportId = create(PJSIP_TRANSPORT_UDP, 5060);
        state.udpTransportId = create(PJSIP_TRANSPORT_UDP, 0);
        if (state.localUdpTransportId < 0)
            state.localUdpTransportId = state.udpTransportId;
    }
    state.tcpTransportId = createWithFallback(PJSIP_TRANSPORT_TCP, wanted ? 5060 : 0);
    state.tlsTransportId = createWithFallback(PJSIP_TRANSPORT_TLS, wanted ? 5061 : 0);
}

} // namespace tallux
