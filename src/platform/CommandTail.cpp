// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/CommandTail.h"

namespace tallux {

// Builds one space-separated line in argument order, where quotes keep empty arguments visible:
// the three arguments a b, an empty one and c give "a b" "" c.
QString commandTail(const QStringList& argumentsWithoutProgram) {
    QStringList parts;
    parts.reserve(argumentsWithoutProgram.size());
    for (const QString& argument : argumentsWithoutProgram) {
        const bool needsQuotes =
            argument.isEmpty() || argument.contains(u' ') || argument.contains(u'\t');
        parts << (needsQuotes ? u'"' + argument + u'"' : argument);
    }
    return parts.join(u' ');
}

} // namespace tallux
