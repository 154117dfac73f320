#pragma once
// The settings dialog's rules that need no window: the fill-ins of the
// server lists, the ring tone file's stored form and the device lists.
// Any thread.
#include "devices/DeviceChoice.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tallux {

// Filled in when "DNS SRV" is ticked with no name server given.
inline const QString kDefaultNameServers = QStringLiteral("8.8.8.8; 8.8.4.4");
// Filled in when "STUN Server" is ticked with no server given.
inline const QString kDefaultStunServer = QStringLiteral("stun.l.google.com:19302");

// A server list's switch as stored: on only while there is a list to use.
bool serverListSwitch(bool ticked, const QString& list);

// What the ring tone text keeps of a chosen file: its name alone when the
// name alone finds that same file (beside the program or among its
// installed sounds), else the full path.
QString ringToneFileText(const QString& chosenPath, const QString& programFolder);

// The sound devices the lists offer: every device with outputs for the
// speaker and the ring device, every one with inputs for the microphone.
struct SoundDeviceLists {
    QStringList playback;
    QStringList capture;
};
SoundDeviceLists soundDeviceLists(const std::vector<StackDevice>& devices);

} // namespace tallux
