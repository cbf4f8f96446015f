// What a program that shows the console calls, the same on every system:
// its run on the system's console (a terminal on POSIX), and the directory
// it works in. Each port implements these beside its back-end.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace console {

// Runs `body` in a session of the console on the terminal of standard input
// and output. A terminal that cannot be used is refused before anything is
// drawn: a line on standard error ("PROGRAM: [CONTEXT: ]why") and status 2.
// Otherwise the session ends by the program's end, by a body that returns
// (status 0) or by a Failure that escapes it (status 1); the terminal is
// then given back, the failure told on standard error (the one that led to
// an error screen, or the escaped one), and a signal that ended the program
// raised again. Returns the exit status.
int RunOnConsole(std::string_view program, std::string_view context, const std::function<void()>& body);

// Makes `dir` the current directory, as a shell's cd does, so that files
// are read, made and run there. Throws Failure with the system's reason
// when it cannot.
void ChangeDirectory(const std::string& dir);

}  // namespace console
