// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A tab for a number in the call window without calling it: the call log's
// and the contacts' row action when calls are not one at a time. Window
// thread only.
#include <QString>

namespace tallux {

// Selects the number's tab, adding it first when there is none, and shows the
// call window in front. False when the number is no valid address.
bool openMessageTab(const QString& number, const QString& name);

} // namespace tallux
