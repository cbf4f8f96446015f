// What a program that shows the console calls, on Windows: its run on the
// console of standard input and output, and its working directory.
#include <cstdio>
#include <string>

#include "console/failure.h"
#include "console/program.h"
#include "console/session.h"
#include "console/windows/console_window.h"
#include "console/windows/control_relay.h"
#include "console/windows/system.h"

namespace console {

using windows::ConsoleWindow;
using windows::ControlRelay;

namespace {

// Tells standard error: a console as characters (the text is the ANSI code
// page's, the console shows its own), anything else as it is.
void Tell(std::string_view program, std::string_view context, const Failure& failure) {
  const std::string text = Told(program, context, failure);
  if (text.empty()) return;
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (err != nullptr && err != INVALID_HANDLE_VALUE && GetConsoleMode(err, &mode)) {
    const std::wstring wide = windows::Widen(text);
    DWORD written = 0;
    WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

int RunOnConsole(std::string_view program, std::string_view context, const std::function<void()>& body) {
  std::unique_ptr<ConsoleWindow> window;
  try {
    window = std::make_unique<ConsoleWindow>();
  } catch (const Failure& refusal) {
    Tell(program, context, refusal);
    return 2;
  }
  ProgramEnd end;
  {
    Session session(*window);
    try {
      end = session.Run(body).value_or(ProgramEnd{});
    } catch (const Failure& failure) {
      end = ProgramEnd{1, 0, failure};
    }
    window->Close(session.screen());
  }
  window.reset();
  // Once the console is the user's again.
  Tell(program, context, end.failure);
  if (end.signal != 0) ControlRelay::EndAsByControl();
  return end.status;
}

void ChangeDirectory(const std::string& dir) {
  if (!SetCurrentDirectoryW(windows::Widen(dir).c_str())) Fail(windows::SystemReason(GetLastError()));
}

}  // namespace console
