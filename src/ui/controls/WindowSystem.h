// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the window system lets the program do with its windows. On Wayland
// the compositor places windows and decides which one is raised or stays on
// top; the program's requests for that are ignored there, so what matters
// has to be told another way (a notification). Window thread only.

namespace tallux {

// The windows are a Wayland client's.
bool onWayland();

} // namespace tallux
