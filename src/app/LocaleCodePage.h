// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <cstdint>

namespace tallux {

// The Windows ANSI code page of a Windows locale identifier (LCID), as an
// iconv name such as "CP1251"; kLegacyCodePage for a locale it does not know.
// Language packs without a byte-order mark are written in that code page.
const char* ansiCodePageOfLocale(std::uint32_t localeId);

} // namespace tallux
