// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The project's web site, a build option (TALLUX_SITE_URL). The update check
// fetches "/softphone-update.txt" from its host (https when the address is
// https), and "Visit Website" opens it. Without one, the update check,
// "Visit Website" and the logo's web link are left out, rather than pointing
// at a host that does not exist.
#ifndef TALLUX_SITE_URL
#define TALLUX_SITE_URL ""
#endif

namespace tallux {

inline constexpr const char* kVendorSite = TALLUX_SITE_URL;
inline constexpr bool hasVendorSite() {
    return kVendorSite[0] != '\0';
}

} // namespace tallux
