// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The kinds of call the call log keeps. The numbers are what the database
// and the exchange files store.

namespace tallux {

enum class CallType : int {
    Outgoing = 0,
    Incoming = 1,
    Missed = 2,
    AnsweredElsewhere = 3,
};

// Whether a stored number is one of the kinds.
inline bool isCallType(int value) {
    return value >= int(CallType::Outgoing) && value <= int(CallType::AnsweredElsewhere);
}

} // namespace tallux
