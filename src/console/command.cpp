#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "console/console_state.h"
#include "console/process.h"

namespace console {

namespace {
// The longest command line the interpreter is given.
constexpr std::size_t kMaxCommandLine = 124;
}  // namespace

void RunCommand(std::string_view command_line) {
  Settle();
  const char* setting = std::getenv("COMSPEC");
  if (setting == nullptr) Fail("COMSPEC is not set (it names the command interpreter)");
  std::string interpreter(setting);
  interpreter.erase(0, interpreter.find_first_not_of(" \t"));
  if (interpreter.empty()) Fail("COMSPEC is empty (it names the command interpreter)");

  State& s = Current();
  const std::string line(command_line.substr(0, kMaxCommandLine));
  s.screen.ShowCursor(true);
  s.backend->Lend(s.screen);
  const int terminal = s.backend->ChildTerminal();
  const pid_t pid = StartProgram(interpreter, {interpreter, "/C", line}, {.terminal_fd = terminal});
  const int start_error = errno;
  if (pid >= 0) {
    s.backend->ChildStarted(pid);
    try {
      WaitProgram(pid, [] { Attend(); }, false, terminal);
    } catch (const ProgramEnd& end) {
      // The program ends while the command runs: so does the command, with
      // everything it started.
      EndProgramGroup(pid, end.signal != 0 ? end.signal : SIGTERM);
      throw;
    }
  }
  s.screen.ShowCursor(false);
  s.backend->Reclaim(s.screen);
  if (pid < 0) FailWithError("command interpreter " + interpreter, start_error, "set COMSPEC");
}

}  // namespace console
