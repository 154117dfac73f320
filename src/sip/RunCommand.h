#pragma once
// Starting the programs of event actions: a command text split like a
// command line, the program started directly with an argument vector, never
// through a shell, so no character of a caller's number or name can run
// anything.
#include <QString>
#include <QStringList>

#include <optional>

namespace tallux {

// Splits a command text into pieces: blanks separate them, double or single
// quotes group (and are dropped), so "/opt/My Tools/notify" or 'say "hi"' is
// one piece, and a"b c"d is "ab cd". No other character is special. nullopt
// when a quote is not closed.
std::optional<QStringList> splitCommandLine(const QString& command);

// Starts the first piece of `command` as the program (looked up in PATH
// unless it holds a "/"), with the other pieces and then `parameter`
// (trimmed, when not empty) as its arguments, one argument each. The program gets no
// terminal: a session of its own, standard input from /dev/null. Unless
// `noWait`, waits for it to end, at most 10 s; one still running then goes
// on alone. A command that cannot be split shows "Wrong command: " and the
// command; a program that cannot start is not reported. Returns whether the
// program started. Any thread; blocks for up to 10 s.
bool runCommand(const QString& command, const QString& parameter, bool noWait);

} // namespace tallux
