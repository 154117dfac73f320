// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Devices and media:
//   SoundDevice         the stack's capture, call and ring devices (numbers),
//                       opening the sound device on them
//   BridgeLevels        the dial pad's speaker and microphone levels on the
//                       conference bridge, and its live levels for the meters
//   DeviceChoice        the chosen device names resolved to those numbers
//   DeviceRefresh       listing and resolving anew when devices come and go
//   SoundServerDevices  the desktop's sound server (PulseAudio or PipeWire) as
//                       the stack's devices, listed by the names users know;
//                       its streams run on threads of their own and the
//                       stack's threads (see the header)
//   Headset             one USB telephony headset over HID: lamps from the
//                       calls, buttons to HeadsetActions (HidDevices is the
//                       seam over hidapi, HidReportDescriptor its parser)
//   Sounds              ring tone, ringback, beeps and the hang-up sound
//   Recorders           call recordings to WAV and MP3 files (Mp3Writer),
//                       named by RecordingName
//   StackWake           waking the stack's event thread after bridge changes
// Window thread only, except where a header says otherwise.
#include "devices/BridgeLevels.h"
#include "devices/DeviceChoice.h"
#include "devices/DeviceRefresh.h"
#include "devices/Headset.h"
#include "devices/Recorders.h"
#include "devices/RecordingName.h"
#include "devices/SoundDevice.h"
#include "devices/SoundServerDevices.h"
#include "devices/Sounds.h"
