// The console's file operations, on the one file of the session.
#include "console/console_state.h"
#include "console/port.h"

namespace console {

void OpenForBytes(std::string_view name) {
  Settle();
  Current().file.OpenForBytes(name);
}

Text ReadBytes(int count) { return Current().file.ReadBytes(count); }

void OpenForLines(std::string_view name) {
  Settle();
  Current().file.OpenForLines(name);
}

Text ReadFileLine() {
  // A line longer than the buffer may take a while to read (a file can be
  // endless): what is drawn so far is shown first, and the terminal is
  // attended to at every buffer. A break then makes the rest of the line
  // moot, as the program ends at its next write.
  bool flushed = false;
  return Current().file.ReadLine(kMaxLineKept, [&flushed] {
    if (!flushed) {
      flushed = true;
      Current().backend->Flush(Current().screen);
    }
    platform::Attend(/*defer_break=*/true);
    return !Current().keyboard.BreakPending();
  });
}

bool AtEndOfFile() { return Current().file.AtEnd(); }

void CloseFiles() { Current().file.Close(); }

}  // namespace console
