// The command interpreter on a POSIX system: started directly, in a process
// group of its own that has the terminal while it runs, handed the terminal
// as a shell with job control hands it to a job.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/failure.h"
#include "console/port.h"
#include "console/posix/attention.h"
#include "console/posix/event_relay.h"
#include "console/posix/process.h"

namespace console::platform {

void RunInterpreter(const std::string& interpreter, const std::string& line) {
  // The child gets the terminal's foreground when we have it to give.
  const int input = posix::CurrentAttention().input_fd;
  const int terminal = input >= 0 && tcgetpgrp(input) == getpgrp() ? input : -1;
  const pid_t pid = posix::StartProgram(interpreter, {interpreter, "/C", line}, {.terminal_fd = terminal});
  if (pid < 0) FailWithError("command interpreter " + Shown(interpreter), errno, "set COMSPEC");
  posix::SignalRelay::SetChild(pid);
  // However the command ends, the terminal comes back from its group; if
  // the shell has it meanwhile (the program was stopped), it stays theirs.
  const auto take_terminal_back = [terminal, pid] {
    posix::SignalRelay::SetChild(0);
    posix::TakeTerminalBack(terminal, pid);
  };
  try {
    posix::WaitProgram(
        pid, [] { Attend(); }, /*input=*/false, terminal);
  } catch (const ProgramEnd& end) {
    // The program ends while the command runs: so does the command, with
    // everything it started.
    posix::EndProgramGroup(pid, end.signal != 0 ? end.signal : SIGTERM);
    take_terminal_back();
    throw;
  }
  take_terminal_back();
}

}  // namespace console::platform
