#pragma once

namespace tallux {

// The project's web site. The update check fetches "/softphone-update.txt"
// from its host (https when the address is https), and "Visit Website" opens
// it. A domain of the reserved ".example" zone until the project publishes a
// site: such a name never resolves, so no request reaches a stranger's server.
inline constexpr const char* kVendorSite = "https://tallux.example";

} // namespace tallux
