// Starting programs directly (never through a shell) and waiting for them.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace console {

// Starts `path` with `args` (args[0] included) and the program's
// environment. In the child every signal is back at its default and
// unblocked, and `stdin_fd`, when not -1, becomes its standard input.
// Returns the child's pid, or -1 when the program could not be started.
pid_t StartProgram(const std::string& path, const std::vector<std::string>& args,
                   int stdin_fd = -1);

// Waits for the child to end and returns its wait status. A child stopped
// by job control stops this process too, until both are continued.
int WaitProgram(pid_t pid);

}  // namespace console
