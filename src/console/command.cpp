// The command interpreter, as the program calls it: COMSPEC's program with
// "/C" and the command line, the display and keyboard lent to it.
#include <string>

#include "console/console_state.h"
#include "console/port.h"

namespace console {

namespace {
// The longest command line the interpreter is given.
constexpr std::size_t kMaxCommandLine = 124;

// What a failure for want of COMSPEC adds: the interpreter installed, when
// there is one to name.
std::string InstalledHint() {
  const std::string installed = platform::InstalledInterpreter();
  for (const char c : installed) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) return "";
  }
  return installed.empty() ? "" : "; the one installed: COMSPEC=" + installed;
}
}  // namespace

std::optional<std::string> platform::InterpreterSetting() {
  std::optional<std::string> setting = Setting("COMSPEC");
  if (setting) setting->erase(0, setting->find_first_not_of(" \t"));
  return setting;
}

void RunCommand(std::string_view command_line) {
  Settle();
  const std::optional<std::string> setting = platform::InterpreterSetting();
  if (!setting) Fail("COMSPEC is not set (it names the command interpreter)" + InstalledHint());
  const std::string& interpreter = *setting;
  if (interpreter.empty()) Fail("COMSPEC is empty (it names the command interpreter)" + InstalledHint());

  State& s = Current();
  const std::string line(command_line.substr(0, kMaxCommandLine));
  s.screen.ShowCursor(true);
  s.backend->Lend(s.screen);
  const auto reclaim = [&s] {
    s.screen.ShowCursor(false);
    s.backend->Reclaim(s.screen);
  };
  try {
    platform::RunInterpreter(interpreter, line);
  } catch (const Failure&) {
    reclaim();  // it could not be started
    throw;
  }
  reclaim();
  s.child_page = true;
}

}  // namespace console
