// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Qt's own texts (message-box buttons, text boxes' context menus, file
// dialogs) in the language pack's language, from Qt's catalogues. Window
// thread only.
#include <QString>

namespace tallux {

// Installs Qt's catalogue for the locale ("pt_BR"), replacing one installed
// before; false, with none installed, when the folder has none for it.
// `folder` empty: where this Qt keeps its catalogues.
bool loadQtTranslation(const QString& localeName, const QString& folder = {});
void freeQtTranslation();
bool qtTranslationLoaded();

} // namespace tallux
