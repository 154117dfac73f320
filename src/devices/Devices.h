#pragma once
// Devices and media:
//   SoundDevice         the stack's capture, call and ring devices (numbers),
//                       opening the sound device on them
//   BridgeLevels        the dial pad's speaker and microphone levels on the
//                       conference bridge, and its live levels for the meters
//   SoundServerDevices  the desktop's sound server (PulseAudio or PipeWire) as
//                       the stack's devices, listed by the names users know;
//                       its streams run on threads of their own and the
//                       stack's threads (see the header)
//   Headset             one USB telephony headset over HID: lamps from the
//                       calls, buttons to HeadsetActions (HidDevices is the
//                       seam over hidapi, HidReportDescriptor its parser)
// Ring tones and other sounds, and call recording follow.
// Window thread only, except where a header says otherwise.
#include "devices/BridgeLevels.h"
#include "devices/Headset.h"
#include "devices/SoundDevice.h"
#include "devices/SoundServerDevices.h"
