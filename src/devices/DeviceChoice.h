// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which of the stack's sound devices the program uses: the names the user
// chose (`audioInputDevice`, `audioOutputDevice`, `audioRingDevice`) turned
// into the stack's device numbers. Names are kept, numbers are not: devices
// come and go, so the names are resolved whenever the stack starts and after
// every device refresh. Window thread only.
#include "devices/SoundDevice.h"

#include <QString>

#include <vector>

namespace tallux {

struct StackDevice {
    QString name;
    unsigned inputs = 0;  // channels
    unsigned outputs = 0; // channels
};

struct DeviceNames {
    QString input;
    QString output;
    QString ring;
};

// The numbers the names give in this list: the capture device among the
// devices with inputs, the call and ring devices among those with outputs,
// matched exactly (case counts). Of several devices of one name the last
// wins; an empty name or one not listed keeps the stack's default.
SoundDeviceNumbers chooseDevices(const std::vector<StackDevice>& devices, const DeviceNames& names);

// The stack's devices in its order (at most 128); empty while it does not run.
std::vector<StackDevice> stackDevices();

// soundDeviceNumbers() from the settings' names and the stack's list now.
void resolveDevices();

} // namespace tallux
