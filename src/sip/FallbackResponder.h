// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The last module in the stack's chain: a request outside any dialog or
// subscription that nothing else took is answered as a user agent should,
// so its sender stops retransmitting: 481 when it names a dialog (a To tag)
// or is a CANCEL without its INVITE, 405 for a method the program knows but
// does not serve, 501 for any other. ACKs are never answered.
#include <string_view>

namespace tallux {

// Registers the module on the running stack (engine start).
void installFallbackResponder();

// The status a request gets from the fallback; 0 for none (ACK).
int fallbackResponse(std::string_view method, bool hasToTag);

} // namespace tallux
