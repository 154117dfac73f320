// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's own lines in the stack's log: level 3 for information, 1 for
// errors. Any thread; lines written while no stack exists are dropped.
#include <QString>

namespace tallux {

void logInfo(const QString& text);
void logError(const QString& text);
// An information line of one part of the program, named as its sender.
void logInfo(const char* sender, const QString& text);

// Set by the engine while the stack exists.
void setStackLogAvailable(bool available);

// The log file: created afresh (readable by its owner only) when the stack
// starts with logging on. Every line the stack logs is written through at
// once, so nothing is lost when the program crashes. False when it cannot
// be created.
bool openStackLogFile(const QString& path);
void closeStackLogFile();
// The stack's log callback. Any thread.
void writeStackLog(int level, const char* text, int length);

} // namespace tallux
