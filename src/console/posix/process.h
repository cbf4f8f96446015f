// Starting programs directly (never through a shell), waiting for them
// without losing sight of the terminal, and ending them with everything
// they started.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace console::posix {

struct ChildSetup {
  int stdin_fd = -1;     // when not -1, the child's standard input
  int output_fd = -1;    // when not -1, its standard output and error
  int terminal_fd = -1;  // when not -1, its group becomes this terminal's foreground
};

// Starts `path` with `args` (args[0] included) and the program's
// environment. The child leads a process group of its own, so that an end
// reaches everything it starts; every signal is back at its default and
// unblocked. Returns the child's pid, or -1 with errno set when the
// program could not be started.
pid_t StartProgram(const std::string& path, const std::vector<std::string>& args,
                   const ChildSetup& setup = {});

// Waits for the child to end and returns its wait status. `attend` runs
// whenever something may need attention (a signal, terminal input when
// `input`) and may throw to stop waiting. A child stopped by job control
// stops this process too, until both are continued; the terminal, when
// `terminal_fd` is not -1, then goes back to the child's group.
int WaitProgram(pid_t pid, const std::function<void()>& attend = {}, bool input = false,
                int terminal_fd = -1);

// Makes `group` the foreground process group of the terminal `terminal_fd`
// (SIGTTOU held off, as the caller may be in the background).
void GiveTerminal(int terminal_fd, pid_t group);

// Ends the child's process group: `signal` (then SIGCONT, in case it is
// stopped), and SIGKILL for whatever is left of the group after a short
// grace. The child is reaped. Never throws.
void EndProgramGroup(pid_t pid, int signal);

}  // namespace console::posix
