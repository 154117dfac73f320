// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The icons of the status line and the tray, by the program's icon numbers.

namespace tallux {

inline constexpr int kIconNeutral = 140;
inline constexpr int kIconAway = 131;
inline constexpr int kIconDoNotDisturb = 133;
inline constexpr int kIconError = 153;
inline constexpr int kIconOnline = 154;
inline constexpr int kIconOnlineTls = 161;
inline constexpr int kIconForwarding = 192;
inline constexpr int kIconIncomingCall = 136;
inline constexpr int kIconOutgoingCall = 137;
// While calls are connected.
inline constexpr int kIconConnected = 130;
inline constexpr int kIconHold = 143;
inline constexpr int kIconConnectedEncrypted = 162;
inline constexpr int kIconPoorQuality = 183;
inline constexpr int kIconMediumQuality = 185;
inline constexpr int kIconPoorQualityEncrypted = 186;
inline constexpr int kIconMediumQualityEncrypted = 188;

} // namespace tallux
