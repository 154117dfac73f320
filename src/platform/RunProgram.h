// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Starting a program without a shell: a command text split like a command
// line, the program started directly with an argument vector, so no
// character of an argument can run anything.
#include <QString>
#include <QStringList>

#include <optional>

namespace tallux {

// Splits a command text into pieces: blanks separate them, double or single
// quotes group (and are dropped), so "/opt/My Tools/notify" or 'say "hi"' is
// one piece, and a"b c"d is "ab cd". No other character is special. nullopt
// when a quote is not closed.
std::optional<QStringList> splitCommandLine(const QString& command);

// Starts the first piece as the program (looked up in PATH unless it holds a
// "/"), the others as its arguments, one each. The program gets no terminal:
// a session of its own, standard input from /dev/null, none of our other
// files. Unless `noWait`, waits for it to end, at most 10 s; one still
// running then goes on alone. Returns whether the program started. Any
// thread; blocks for up to 10 s.
bool runProgram(const QStringList& argumentVector, bool noWait);

} // namespace tallux
