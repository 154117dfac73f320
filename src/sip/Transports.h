#pragma once
// The stack's UDP, TCP and TLS transports and their fallbacks. Window thread only.

namespace tallux {

// Creates the transports for the current settings into engineState().
void createTransports();

} // namespace tallux
