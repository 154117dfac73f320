// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings dialog's rules that need no window: the fill-ins of the
// server lists, the ring tone file's stored form, the device lists and the
// codec list.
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

// One row of the codec list: a codec of the stack and whether calls offer it.
struct CodecChoice {
    QString id;
    bool on = false;
    bool operator==(const CodecChoice&) const = default;
};
// The rows for a stored list: the stack's codecs that it names, on, in its
// order; then the stack's other codecs, off, Opus and G.722 first. Without
// the stack's ids the stored ones are shown as they are.
std::vector<CodecChoice> codecChoices(const QString& audioCodecs, const QStringList& stackIds);
// What the rows store: the ids that are on, in order, or the default list
// when none is on (calls need a codec).
QString storedCodecList(const std::vector<CodecChoice>& rows);
// Opus and G.722 first and on, the others after them as they were.
std::vector<CodecChoice> hdVoiceFirst(const std::vector<CodecChoice>& rows);
// How a row names its codec: "G.722 (16 kHz)", "Opus (48 kHz)"...
QString codecLabel(const QString& id);

} // namespace tallux
