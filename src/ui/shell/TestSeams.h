// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Hooks for the end-to-end tests, active only when their environment
// variables are set:
//   TALLUX_TEST_ANSWERS      comma-separated "yes"/"no": questions are answered
//                            from this list (then No) and no message box is
//                            shown; errors go to standard error only
//   TALLUX_TEST_COMMAND_LOG  file that receives one line per executed command
//                            line ("command: "), per raise request ("raise"),
//                            per start-up notice ("notice: "), per error box
//                            ("error: ") and when the main window is shown
//                            at start ("shown")
//   TALLUX_TEST_THROW_ON     a command line equal to this text throws from
//                            the interpreter, as a failing handler would
#include <QString>

#include <optional>

namespace tallux {

bool messageBoxesScripted();
// The next scripted answer; nullopt when answers are not scripted.
std::optional<bool> nextScriptedAnswer();
void appendTestRecord(const QString& line);
// Throws std::runtime_error when `commandLine` is the text of TALLUX_TEST_THROW_ON.
void throwIfTestAsks(const QString& commandLine);

} // namespace tallux
