#pragma once
// Devices and media: sound devices chosen by name, USB telephony headsets,
// ring tones and other sounds, call recording. Window thread only, except
// where a header says otherwise (the sound server's devices also run on the
// stack's threads and threads of their own: SoundServerDevices.h).
