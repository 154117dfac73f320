// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The dial pad's rules without its widgets: what a typed character does,
// which call buttons show, how a DTMF request is handled, the hold and
// transfer buttons for the current call. Window thread only.
#include <QChar>
#include <QString>

namespace tallux {

// --- keyboard ---

struct PadKey {
    enum class Kind {
        None,      // not the dial pad's
        Type,      // focus `key` (when set) and type `text` (with DTMF unless noDtmf)
        SendDtmf,  // send `text` as DTMF; the number box inserts what was typed
        Backspace, // focus "<" and delete the last character
    };
    Kind kind = Kind::None;
    QString text;
    QChar key; // the key to focus, none when null
    bool noDtmf = false;

    bool operator==(const PadKey&) const = default;
};

// A character typed while the page has the focus; `inNumberBox` when the
// number box holds it. "\b" stands for the backspace key.
PadKey padKeyFor(QChar typed, bool inNumberBox);

// --- call buttons ---

struct CallButtonsInput {
    bool textPresent = false; // the number box holds text
    bool activeCalls = false; // the call window holds a call not only ringing in
    bool singleMode = false;
    bool endVisible = false; // as the buttons are now
};

struct DialPadButtons {
    bool callVisible = true;
    bool callEnabled = false; // green when enabled
    bool endVisible = false;  // with Hold and Call Transfer
    bool focusEnd = false;    // End just appeared
    bool redialShown = true;  // "R", else "<"
    bool endPrefill = false;  // the box is empty: "Send" goes

    bool operator==(const DialPadButtons&) const = default;
};

DialPadButtons callButtonsFor(const CallButtonsInput& input);

// --- DTMF ---

struct DtmfRequest {
    enum class Action {
        Nothing, // a prefill without a call; or "Send" is shown and not pressed
        Prefill, // put the digits into the box and show "Send"
        Send,    // hand the digits to the call (or play them locally)
    };
    Action action = Action::Nothing;
    QString digits;

    bool operator==(const DtmfRequest&) const = default;
};

// `digits` as asked (a trailing "?" asks for a prefill), `callId` the current
// call (-1 none), `sendShown` whether "Send" is visible, `force` from "Send".
DtmfRequest dtmfRequestFor(const QString& digits, int callId, bool sendShown, bool force);

// --- hold and transfer ---

struct HoldTransferButtons {
    bool holdEnabled = false;
    bool holdChecked = false;
    bool transferEnabled = false;

    bool operator==(const HoldTransferButtons&) const = default;
};

// From the current call's invite state and media (pjsip and pjsua numbers);
// `state` below 0 for no call.
HoldTransferButtons holdTransferButtonsFor(int state, bool hasMedia, int mediaStatus);

} // namespace tallux
