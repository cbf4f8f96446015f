#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/posix/signal_relay.h"
#include "console/posix/terminal.h"
#include "console/program.h"
#include "console/session.h"

namespace console {

using posix::SignalRelay;
using posix::Terminal;

namespace {

void Tell(std::string_view program, std::string_view context, const Failure& failure) {
  std::fputs(Told(program, context, failure).c_str(), stderr);
}

}  // namespace

int RunOnConsole(std::string_view program, std::string_view context, const std::function<void()>& body) {
  try {
    Terminal::CheckUsable();
  } catch (const Failure& refusal) {
    Tell(program, context, refusal);
    return 2;
  }
  ProgramEnd end;
  Failure not_restored;
  try {
    Terminal terminal;
    {
      Session session(terminal);
      try {
        end = session.Run(body).value_or(ProgramEnd{});
      } catch (const Failure& failure) {
        end = ProgramEnd{1, 0, failure};
      }
      terminal.Close(session.screen(), end.screen_cleared);
      not_restored = terminal.restore_failure();
    }
  } catch (const Failure& failure) {
    end = ProgramEnd{1, 0, failure};  // the terminal could not be taken
  } catch (const ProgramEnd& early) {
    end = early;  // ended while it waited to be brought to the foreground
  }
  // Once the terminal is the user's again.
  Tell(program, context, end.failure);
  Tell(program, context, not_restored);
  if (end.signal != 0) SignalRelay::RaiseDefault(end.signal);
  return end.status;
}

void ChangeDirectory(const std::string& dir) {
  if (::chdir(dir.c_str()) != 0) Fail(std::strerror(errno));
  // PWD follows, as after a shell's cd.
  std::vector<char> path(4096);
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
