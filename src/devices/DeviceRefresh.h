// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The device refresh: when sound devices may have come or gone, the stack
// lists its devices anew, the chosen names are resolved again and an open
// sound device is reopened on what they name now. A burst of reports gives
// one refresh, 1.5 seconds after the last. Window thread only.
#include <QString>

#include <functional>

namespace tallux {

// What asked for a refresh, as the log names it.
inline const QString kDeviceStateChanged = QStringLiteral("OnDeviceStateChanged event");
inline const QString kDeviceNodesChanged = QStringLiteral("WM_DEVICECHANGE received");
inline const QString kSessionConnected = QStringLiteral("WM_WTSSESSION_CHANGE received");

inline constexpr int kDeviceRefreshDelayMs = 1500;

// While the stack runs: the sound server's reports of sinks, sources and its
// defaults (when its devices are the stack's), else the sound cards' (udev),
// schedule refreshes. The engine starts the watch after the stack started
// and stops it before the stack stops.
void startDeviceWatch(bool soundServer);
void stopDeviceWatch();

// (Re)starts the refresh timer and logs the reason; nothing while the stack
// does not run.
void scheduleDeviceRefresh(const QString& reason);

// The refresh itself, run by the timer.
void refreshDevices();

// Runs after each refresh (the telephony headsets look for theirs again).
void setAfterDeviceRefresh(std::function<void()> hook);

} // namespace tallux
