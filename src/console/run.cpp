// The program's run on the system's console, the same on every system:
// the console taken (or refused), the session run on it, the console given
// back, and only then what the user is to read and the end by a signal.
#include <memory>
#include <string>

#include "console/failure.h"
#include "console/port.h"
#include "console/program.h"
#include "console/session.h"

namespace console {

namespace {

void Tell(std::string_view program, std::string_view context, const Failure& failure) {
  const std::string text = Told(program, context, failure);
  std::string reason;
  if (!text.empty()) WriteStandard(stderr, text, reason);
}

}  // namespace

int RunOnConsole(std::string_view program, std::string_view context, const std::function<void()>& body) {
  std::unique_ptr<platform::Console> console;
  ProgramEnd end;
  try {
    console = platform::TakeConsole();
  } catch (const Failure& refusal) {
    Tell(program, context, refusal);
    return 2;
  } catch (const ProgramEnd& early) {
    end = early;  // ended while it was being taken
  }
  Failure not_restored;
  if (console) {
    {
      Session session(*console);
      try {
        end = session.Run(body).value_or(ProgramEnd{});
      } catch (const Failure& failure) {
        end = ProgramEnd{1, 0, failure};
      }
      console->Close(session.screen(), end.screen_cleared);
      not_restored = console->restore_failure();
    }
    console.reset();
  }
  // Once the console is the user's again.
  Tell(program, context, end.failure);
  Tell(program, context, not_restored);
  if (end.signal != 0) platform::EndBySignal(end.signal);
  return end.status;
}

}  // namespace console
