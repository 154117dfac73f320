#pragma once
// The desktop's sound server as the stack's sound devices: its sinks
// (output) and sources (input) under the names its sound settings show, the
// server's defaults behind the stack's default devices (-1 capture,
// -2 playback), volumes through the server. Where no server answers, the
// stack keeps its ALSA devices.
#include <functional>

namespace tallux {

// Window thread, right after the stack's initialisation (pjsua_init) and
// before any sound device is opened. Connects to the server (at most about
// a second when one hangs; at once when none listens) and, when it answers,
// puts its devices in place of the stack's own ALSA ones. The stack's
// shutdown (pjsua_destroy) closes the connection with the factory; the next
// start installs it again. False when no server answered: nothing changed.
bool installSoundServerDevices();

// Any thread. Called when a sink or source comes or goes or the server's
// default sink or source changes, while the devices are installed. It runs
// on the sound server's thread: it must only post (an empty handler stops).
void setSoundServerChangeHandler(std::function<void()> handler);

} // namespace tallux
