#pragma once
// Devices and media:
//   SoundDevice  the stack's capture, call and ring devices (numbers), opening
//                the sound device on them and the bridge levels
// Telephony headsets, ring tones and other sounds, and call recording follow.
// Window thread only, unless a header says otherwise.
#include "devices/SoundDevice.h"
