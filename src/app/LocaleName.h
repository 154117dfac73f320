// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QString>

#include <cstdint>

namespace tallux {

// The language and region name ("pt_BR", "de") of a Windows locale identifier
// (LCID), as Qt's catalogues are named; empty for a locale it does not know.
QString localeNameOfLocaleId(std::uint32_t localeId);

} // namespace tallux
