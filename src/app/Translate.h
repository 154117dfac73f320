// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include "app/LanguagePack.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace tallux {

// Every text shown to the user passes through here. Without a loaded
// language pack the English text is returned as it is. Any thread.
QString translate(const QString& english);

// The process-wide language pack. Loading replaces the pack in use; a load
// that fails keeps what it read up to the failure (nothing, or nothing but
// the header). Window thread; other threads may translate meanwhile.
LanguagePackResult loadLanguagePack(const QString& path);
LanguagePackResult loadLanguagePackData(QByteArrayView bytes);
// The pack carried inside the program.
LanguagePackResult loadEmbeddedLanguagePack();
// Afterwards translate returns its input.
void freeLanguagePack();

// The loaded pack's "Language" header; empty without a pack.
QString languagePackName();
// The loaded pack's "Locale" header (a Windows locale identifier); 0 without.
std::uint32_t languagePackLocaleId();
// Whether the loaded pack asks for a right-to-left user interface.
bool languagePackRightToLeft();

} // namespace tallux
