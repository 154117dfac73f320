// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's icons, by the numbers the status line, the tray and the tabs
// use (for example 127 the program, 154 online, 171 the dial pad tab): our own
// SVG drawings in res/icons, sharp at any scale; the grey interface icons
// have light variants that dark windows get. Window thread only.
#include <QIcon>

namespace tallux {

inline constexpr int kIconProgram = 127;
inline constexpr int kIconExit = 142;
inline constexpr int kIconTabDialPad = 171;
inline constexpr int kIconTabCallLog = 172;
inline constexpr int kIconTabCallLogMissed = 173;
inline constexpr int kIconTabContacts = 174;
inline constexpr int kIconMenu = 178;
inline constexpr int kIconTrayMissedCalls = 180;
// The dial pad's buttons.
inline constexpr int kIconSpeaker = 221;
inline constexpr int kIconSpeakerMuted = 222;
inline constexpr int kIconMicrophone = 223;
inline constexpr int kIconMicrophoneMuted = 224;
inline constexpr int kIconHoldButton = 225;
inline constexpr int kIconTransferButton = 226;
inline constexpr int kIconVoicemail = 227;
inline constexpr int kIconVoicemailWaiting = 228;
// The call window's tabs and buttons.
inline constexpr int kIconTabUnread = 1200;
inline constexpr int kIconTabMissed = 1201;
inline constexpr int kIconRemoteHold = 1202;
inline constexpr int kIconRemoteHoldConference = 1203;
inline constexpr int kIconConference = 1204;
inline constexpr int kIconConferenceEncrypted = 1205;
inline constexpr int kIconTransfer = 1206;
inline constexpr int kIconSearch = 158;
inline constexpr int kIconContact = 182;
// Call log rows: this plus the call type code (0 outgoing, 1 incoming, 2
// missed, 3 answered elsewhere).
inline constexpr int kIconCallTypeFirst = 400;
inline constexpr int kIconCallTypeCount = 4;
// Contacts rows: this plus the presence icon index (0 the blink frame, 1 to 7
// the states, 8 to 14 the starred forms).
inline constexpr int kIconPresenceFirst = 420;
inline constexpr int kIconPresenceCount = 15;

// The icon with this number; a null icon for a number without one.
QIcon programIcon(int number);
// Its resource path (":/icons/....svg"); empty when there is none.
QString iconPath(int number);

} // namespace tallux
