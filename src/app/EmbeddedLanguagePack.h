// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QByteArray>

namespace tallux {

// The text of the language pack carried inside the program (a Qt resource);
// empty when the resource is missing. Any thread.
QByteArray embeddedLanguagePack();

} // namespace tallux
