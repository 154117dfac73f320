// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The stack's callbacks. They run on stack threads, do only what must happen
// at once and post one event to the window thread.
#include <pjsua-lib/pjsua.h>

namespace tallux {

void installStackCallbacks(pjsua_callback& callbacks);

} // namespace tallux
