// Starting programs directly (never through a shell), waiting for them
// without losing sight of the terminal, handing them the terminal as a
// shell with job control does, and ending them with everything they
// started.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace console::posix {

struct ChildSetup {
  int stdin_fd = -1;   // when not -1, the child's standard input
  int output_fd = -1;  // when not -1, its standard output and error
  // When not -1: the terminal whose foreground the child's group takes,
  // right before its exec, if this program's group has it then.
  int terminal_fd = -1;
};

// Starts `path` with `args` (args[0] included) and the program's
// environment. The child leads a process group of its own, so that an end
// reaches everything it starts; every signal is back at its default and
// unblocked. Returns the child's pid, or -1 with errno set when the
// program could not be started (the terminal, if the child took it, is
// taken back).
pid_t StartProgram(const std::string& path, const std::vector<std::string>& args,
                   const ChildSetup& setup = {});

// Whether this program's group has the terminal's foreground, or the
// terminal cannot say (it is not the controlling terminal).
bool InForeground(int terminal_fd);

// Returns once this program's group has the terminal's foreground (or the
// group `lent`, to which the program gave it): until then the job waits,
// stopped as a background job that writes to the terminal is (SIGTTOU),
// for the shell to bring it to the foreground. `attend` runs after each
// stop and may throw to stop waiting (an end that came meanwhile).
void AwaitForeground(int terminal_fd, const std::function<void()>& attend, pid_t lent = 0);

// Makes `group` the foreground process group of the terminal `terminal_fd`
// (SIGTTOU held off, as the caller may be in the background: only for a
// group whose turn it is, never to take the terminal from another).
void GiveTerminal(int terminal_fd, pid_t group);

// Gives the terminal back to this program's group if the child's group
// `pid` still has it; when someone else has it (the shell, after a stop),
// it is theirs.
void TakeTerminalBack(int terminal_fd, pid_t pid);

// Whether the child has ended (it is not reaped: its group cannot be
// mistaken for another while it is a zombie).
bool HasEnded(pid_t pid);

// For a child that has ended: ends what is left of its process group
// (SIGTERM, and SIGKILL after a short grace), reaps the child and returns
// its wait status.
int EndRemains(pid_t pid);

// Waits for the child to end, then ends what is left of its process group
// (SIGTERM, and SIGKILL after a short grace, so that nothing it started
// outlives it), and returns the child's wait status. `attend` runs
// whenever something may need attention (a signal, terminal input when
// `input`) and may throw to stop waiting. A child stopped by job control
// stops this program's job too, and both go on once the job is continued
// in the foreground (`terminal_fd`, when not -1, then goes back to the
// child's group); where the job cannot be stopped, the child goes on at
// once.
int WaitProgram(pid_t pid, const std::function<void()>& attend = {}, bool input = false,
                int terminal_fd = -1);

// Ends the child's process group at once: `signal` (then SIGCONT, in case
// it is stopped), and SIGKILL for whatever is left of the group after a
// short grace, sent by a watcher of its own so that it comes even when
// this program is gone by then. The child is reaped when it has ended.
// Never throws.
void EndProgramGroup(pid_t pid, int signal);

}  // namespace console::posix
