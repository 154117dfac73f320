// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Requests inside a call are served while the call has fewer than
// kMaxCallTransactions transactions under way. The stack keeps each answered
// request 32 s over UDP, so a peer's flood would otherwise hold memory in
// proportion to its rate. Beyond the limit a request gets 503 with
// Retry-After, without a transaction; BYE and CANCEL are always served.
#include <string_view>

namespace tallux {

inline constexpr int kMaxCallTransactions = 256;

// Whether a request of `method` is refused while its call has
// `transactionsUnderWay` transactions.
bool refusesCallRequest(std::string_view method, int transactionsUnderWay);

// Registers the module on the running stack (engine start), after the
// transaction layer (which takes retransmissions) and before the dialogs.
void installCallRequestLimit();

} // namespace tallux
