// The command interpreter on Windows: COMSPEC's program (cmd.exe) started
// with "/C" and the command line, the console lent to it, in a job that
// the end of the program ends.
#include "console/failure.h"
#include "console/port.h"
#include "console/windows/process.h"
#include "console/windows/system.h"

namespace console::platform {

void RunInterpreter(const std::string& interpreter, const std::string& line) {
  const std::wstring program = windows::FindProgram(windows::Widen(interpreter));
  windows::Child child;
  if (program.empty() ||
      !child.Start(program, windows::InterpreterCommandLine(program, windows::WidenCp437(line)))) {
    windows::FailWithSystemError("command interpreter " + Shown(interpreter), GetLastError(), "set COMSPEC");
  }
  try {
    child.Wait([] { Attend(); });
  } catch (const ProgramEnd&) {
    // The program ends while the command runs: so does the command, with
    // everything it started.
    child.End();
    throw;
  }
  child.Release();
}

}  // namespace console::platform
