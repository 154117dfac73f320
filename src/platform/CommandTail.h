// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QString>
#include <QStringList>

namespace tallux {

// Joins the arguments after the program name into one command tail, the way
// a desktop shell would pass it: arguments holding a space (or empty ones)
// are wrapped in double quotes, all others stand as they are.
QString commandTail(const QStringList& argumentsWithoutProgram);

} // namespace tallux
