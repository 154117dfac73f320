// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's own event numbers and the typed events that carry them, shared
// by every layer: stack threads, worker threads and windows post them to the
// window thread. A
// posted event owns its payload, so a handler that returns early, or a target
// that is gone, never leaks it.
#include <QEvent>
#include <QString>

#include <variant>

namespace tallux {

enum EventNumber : int {
    UM_REG_STARTED = 1282,
    UM_TRAY_NOTIFY = 1283,
    UM_SETTINGS_APPLY = 1284,
    UM_SHOW_INCOMING = 1285,
    UM_CALL_ANSWER = 1286,
    UM_CALL_HANGUP = 1287,
    UM_CALL_TAB_UPDATE = 1288,
    UM_OPEN_ACCOUNT = 1289,
    UM_ON_REG_STATE = 1290,
    UM_ON_CALL_STATE = 1291,
    UM_ON_INCOMING_CALL = 1292,
    UM_ON_CALL_TRANSFER_STATUS = 1293,
    UM_ON_MWI_INFO = 1294,
    UM_ON_CALL_MEDIA_STATE = 1295,
    UM_ON_BUDDY_STATE = 1298,
    UM_ON_DTMF_DIGIT = 1299,
    UM_PLAYBACK_DONE = 1300,
    UM_TONES_DONE = 1302,
    UM_DIRECTORY_RESPONSE = 1303,
    UM_COMMAND_LINE = 1307,
    UM_NETWORK_CHANGED = 1308,
    UM_RESTART = 1309,
    UM_TAB_CLOSE = 1330,
    UM_UPDATE_CHECK_RESPONSE = 1333,
    // Recording joins or leaves a call (conference members share a recorder).
    UM_CALL_RECORDING = 1340,
    // A TLS connection to a server was refused for its certificate.
    UM_SERVER_CERTIFICATE = 1341,
};

// An event with a number and a payload it owns.
template <EventNumber Number, typename Payload = std::monostate> class TypedEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(Number);
    explicit TypedEvent(Payload payload = {}) : QEvent(kType), m_payload(std::move(payload)) {}
    const Payload& payload() const { return m_payload; }

private:
    Payload m_payload;
};

// A command text handed over by a second start (tag 2), interpreted later.
using CommandLineEvent = TypedEvent<UM_COMMAND_LINE, QString>;
using RestartEvent = TypedEvent<UM_RESTART>;

} // namespace tallux
