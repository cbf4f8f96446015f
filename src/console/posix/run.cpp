/*
 * Supplies the POSIX side of starting a program, changing directory, taking the terminal and
 * ending by a signal; cells can neither be found on standard output nor printed to it here.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/port.h"
#include "console/posix/display.h"
#include "console/posix/event_relay.h"
#include "console/program.h"

namespace console {

int RunProgram(int argc, char** argv, ProgramMain main) {
  return main(std::vector<std::string>(argv + 1, argv + argc));
}

bool StandardOutputHoldsCells() { return false; }

void PrintCells(const Screen::Memory& /*cells*/) { Fail("standard output is no console of cells"); }

void ChangeDirectory(const std::string& dir) {
  if (::chdir(dir.c_str()) != 0) Fail(std::strerror(errno));
  // PWD follows, as after a shell's cd.
  std::vector<char> path(4096);
  // getcwd fails with ERANGE while the buffer is too small, so 4096 bytes become 8192, then 16384.
  // On another error PWD is unset, as its old value could name the directory just left.
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) {
      ::unsetenv("PWD");
      return;
    }
    path.resize(path.size() * 2);
  }
  ::setenv("PWD", path.data(), 1);
}

}  // namespace console

namespace console::platform {

std::unique_ptr<Console> TakeConsole() {
  posix::Terminal::CheckUsable();
  try {
    return std::make_unique<posix::Terminal>();
  } catch (const Failure& failure) {
    // A Failure from CheckUsable arises outside the try and passes on unwrapped.
    throw ProgramEnd{1, 0, failure};  // the terminal could not be taken
  }
}

void EndBySignal(int signal) { posix::SignalRelay::RaiseDefault(signal); }

}  // namespace console::platform
