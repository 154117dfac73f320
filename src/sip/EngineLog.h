#pragma once
// The program's own lines in the stack's log: level 3 for information, 1 for
// errors. Any thread; lines written while no stack exists are dropped.
#include <QString>

namespace tallux {

void logInfo(const QString& text);
void logError(const QString& text);

// Set by the engine while the stack exists.
void setStackLogAvailable(bool available);

} // namespace tallux
