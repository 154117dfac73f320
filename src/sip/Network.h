// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Network helpers of the engine: port knocking before registration, the local
// address nearest to a public one, connectivity, and the reaction to address
// changes. Window thread only.
#include <QString>
#include <QStringList>

#include <functional>

namespace tallux {

// Sends "knock" and a zero byte to each port of `portKnockerPorts`, 200 ms apart.
void portKnock();

// The local IPv4 address nearest to a configured public one (same private
// range, or same first two bytes); the input itself when none qualifies.
QString closestLocalAddress(const QString& publicAddress);
QString closestAddress(const QString& publicAddress, const QStringList& localAddresses);

bool isNetworkConnected();

// Runs one second after the last address change (a burst is handled once).
void handleNetworkChange();
// Handler of UM_NETWORK_CHANGED: (re)starts the one-second timer.
void onNetworkChanged();
// Replaces what the timer runs (tests count the runs); empty restores the default.
void setNetworkChangeAction(std::function<void()> action);

} // namespace tallux
