// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The desktop's sound server as the stack's sound devices: its sinks
// (output) and sources (input) under the names its sound settings show, the
// server's defaults behind the stack's default devices (-1 capture,
// -2 playback), volumes through the server. Where no server answers, the
// stack keeps its ALSA devices.
#include <functional>

struct pj_pool_factory;

namespace tallux {

// Window thread, before the stack's sound subsystem starts (between
// pjsua_create and pjsua_init, with the stack's pool factory). Connects to
// the server (at most about a second when one hangs; at once when none
// listens) and, when it answers, starts the sound subsystem with the
// server's devices alone: the stack's initialisation then finds it started
// and never probes ALSA's devices, which would load every ALSA plugin
// (JACK's among them, with its database library) and list the same sound
// cards again behind the server's back. False when no server answered:
// nothing changed, and the stack starts ALSA as usual.
//
// After true, the subsystem holds one start of ours: call
// handSoundDevicesToStack() right after pjsua_init, whether it succeeded
// or not, so that the stack's own shutdown (pjsua_destroy) is the last one
// and closes the connection with the factory; the next start connects
// again. Without the stack, pjmedia_aud_subsys_shutdown() ends it.
bool startSoundServerDevices(pj_pool_factory* pools);
void handSoundDevicesToStack();

// Any thread. Called when a sink or source comes or goes or the server's
// default sink or source changes, while the devices are installed. It runs
// on the sound server's thread: it must only post (an empty handler stops).
void setSoundServerChangeHandler(std::function<void()> handler);

} // namespace tallux
