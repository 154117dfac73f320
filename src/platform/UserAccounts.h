// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QString>

namespace tallux {

// Home folder of the local user with this name; empty when there is no such user.
QString homeOfUser(const QString& userName);

} // namespace tallux
