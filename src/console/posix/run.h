// A program's run on the terminal of its standard input and output, the
// same for every program that shows the console: the terminal is checked,
// taken, given to one session of the console, and given back.
#pragma once

#include <functional>
#include <string_view>

namespace console::posix {

// Runs `body` in a session of the console on the terminal. A terminal that
// cannot be used is refused before anything is drawn: a line on standard
// error ("PROGRAM: [CONTEXT: ]why") and status 2. Otherwise the session
// ends by the program's end, by a body that returns (status 0) or by a
// Failure that escapes it (status 1); the terminal is then given back, the
// failure told on standard error (the one that led to an error screen, or
// the escaped one), and a signal that ended the program raised again.
// Returns the exit status.
int RunOnTerminal(std::string_view program, std::string_view context, const std::function<void()>& body);

}  // namespace console::posix
