#include "console/console.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "console/attention.h"
#include "console/console_state.h"
#include "console/port.h"

namespace console {

namespace {

State* g_state = nullptr;

[[noreturn]] void End(int status, bool by_break);

}  // namespace

State& Current() {
  if (g_state == nullptr) {
    std::fputs("torvanel: the console is used with no session attached\n", stderr);
    std::abort();
  }
  return *g_state;
}

void CheckBreak() {
  State& s = Current();
  if (s.keyboard.BreakPending()) {
    s.keyboard.Clear();
    End(0, /*by_break=*/true);
  }
}

// ---- The session ----

Session::Session(Backend& backend) {
  if (g_state != nullptr) {
    std::fputs("torvanel: a second console session\n", stderr);
    std::abort();
  }
  state_.backend = &backend;
  g_state = &state_;
  backend.Bind(state_.keyboard);
}

Session::~Session() {
  CloseFiles();
  // A job still in hand at the end was cut short: it is given up, not
  // waited for.
  if (state_.printer) state_.printer->Abandon();
  g_state = nullptr;
}

std::optional<ProgramEnd> Session::Run(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    // A print job cut short by the end is given up now, while the
    // program's signal handling still stands: a hangup's second signal
    // cannot then end the program before the print command is told to go.
    if (state_.printer) state_.printer->Abandon();
    state_.printer_busy = false;
    return end;
  }
  return std::nullopt;
}

void ReportFailure(const Failure& failure) { Current().failure = failure; }

void SetPrinter(std::unique_ptr<Printer> printer) { Current().printer = std::move(printer); }

const Screen& CurrentScreen() { return Current().screen; }
Keyboard& CurrentKeyboard() { return Current().keyboard; }

void FlushScreen() {
  State& s = Current();
  s.backend->Flush(s.screen);
}

namespace platform {

void Attend(bool defer_break) {
  State& s = Current();
  s.backend->Attend(s.keyboard);
  if (!defer_break) CheckBreak();
}

bool KeyboardHasRoom() { return !Current().keyboard.Full(); }

}  // namespace platform

namespace {
// With nothing to wake a sleep, how long it may last.
constexpr int kBlindSliceMs = 20;
}  // namespace

int SleepLimit(int timeout_ms, bool can_wake) {
  if (can_wake) return timeout_ms;
  return timeout_ms < 0 || timeout_ms > kBlindSliceMs ? kBlindSliceMs : timeout_ms;
}

void AwaitOutside(const std::function<void(bool input)>& sleep) {
  sleep(platform::KeyboardHasRoom());
  platform::Attend();
}

void LeaveChildPage() {
  State& s = Current();
  if (!s.child_page) return;
  s.child_page = false;
  s.backend->ChildPageDone();
}

void Settle() {
  State& s = Current();
  EndPrintJob();
  s.polled_empty = false;
  s.backend->Flush(s.screen);
}

// ---- Text screen ----

void SetColours(int foreground, int background) {
  EndPrintJob();
  Current().screen.SetColours(foreground, background);
}

void ClearScreen() {
  EndPrintJob();
  Current().screen.Clear();
  LeaveChildPage();
}

void MoveCursor(int row, int column) {
  EndPrintJob();
  Current().screen.Move(row, column);
}

void WriteText(std::string_view text) {
  CheckBreak();
  EndPrintJob();
  Current().screen.Write(text);
}

void EndLine() {
  EndPrintJob();
  Current().screen.EndLine();
}

// ---- Keyboard ----
//
// The program polls the keyboard in tight loops, as the PC did. A poll that
// finds no key, when nothing on the screen has changed since the previous
// poll that found none, sleeps in the back-end until something happens, so
// waiting costs no processor time and the order of events stays the same.

namespace {

bool PollForKey() {
  State& s = Current();
  EndPrintJob();
  s.backend->Collect(s.keyboard);
  if (!s.keyboard.Empty()) {
    s.polled_empty = false;
    return true;
  }
  s.backend->Flush(s.screen);
  if (s.polled_empty && s.screen.generation() == s.generation_at_empty) {
    s.backend->Wait(s.keyboard, s.screen);
    if (!s.keyboard.Empty()) {
      s.polled_empty = false;
      return true;
    }
  }
  s.polled_empty = true;
  s.generation_at_empty = s.screen.generation();
  return false;
}

Key TakeKey() {
  CheckBreak();
  return Current().keyboard.Take();
}

// Waits for a key and takes it.
Key WaitKey() {
  while (!PollForKey()) {
  }
  return TakeKey();
}

}  // namespace

bool KeyWaiting() { return PollForKey(); }

Key ReadKey() {
  if (!PollForKey()) return {};
  Key key = TakeKey();
  LeaveChildPage();
  return key;
}

Text ReadLine(std::string_view prompt) {
  CheckBreak();
  EndPrintJob();
  State& s = Current();
  Screen& screen = s.screen;
  screen.Write(prompt);
  screen.ShowCursor(true);

  struct Echoed {
    int row, column;
    std::uint64_t scrolls;
  };
  std::vector<Echoed> echoed;
  Text line;
  auto erase_last = [&] {
    const Echoed at = echoed.back();
    echoed.pop_back();
    line.pop_back();
    int row = at.row;
    if (row <= 24) row -= static_cast<int>(screen.scroll_count() - at.scrolls);
    if (row < 1) return;  // scrolled off the page
    screen.Move(row, at.column);
    screen.Write(" ");
    screen.Move(row, at.column);
  };

  for (;;) {
    const Key key = WaitKey();
    if (key == "\r") break;
    if (key == "\b" || key == Key("\0\x4b", 2)) {
      if (!line.empty()) erase_last();
    } else if (key == "\x1b") {
      while (!line.empty()) erase_last();
    } else if (key.size() == 1 && static_cast<std::uint8_t>(key[0]) >= 32 && line.size() < 255) {
      echoed.push_back({screen.row(), screen.column(), screen.scroll_count()});
      if (screen.scroll_held()) echoed.back().scrolls += 1;
      screen.Write(key);
      line += key;
    }
  }
  screen.ShowCursor(false);
  screen.EndLine();
  LeaveChildPage();
  return line;
}

Text UpperCase(std::string_view text) {
  static constexpr std::pair<std::uint8_t, std::uint8_t> kLetters[] = {
      {132, 142}, {148, 153}, {129, 154}, {130, 144}, {164, 165}, {134, 143}, {135, 128}};
  Text result(text);
  for (char& ch : result) {
    const auto code = static_cast<std::uint8_t>(ch);
    if (code >= 'a' && code <= 'z') {
      ch = static_cast<char>(code - 'a' + 'A');
      continue;
    }
    for (const auto& [lower, upper] : kLetters) {
      if (code == lower) ch = static_cast<char>(upper);
    }
  }
  return result;
}

Text CharText(int code) {
  if (code < 0 || code > 255) Fail("character code " + std::to_string(code) + " is out of range");
  return Text(1, static_cast<char>(code));
}

// ---- The end ----

namespace {

// The program's end, by its own EndProgram or by the break rule.
//
// On the PC the screen stays as the program leaves it and the command
// interpreter's prompt follows on it. In a terminal the screen becomes the
// user's shell's again. When the program itself ends on a page it has just
// cleared (the exit after Q clears to light grey on black and ends), that
// page holds nothing to see: the end says so, and the display is given
// back empty in the terminal's own colours, so that the user's prompt
// comes on a screen of the user's colours rather than on the PC's black.
// Any other end shows a PC screen the user must still see (the error
// screen, or the screen a break leaves as it is), and it is shown as it
// stands.
[[noreturn]] void End(int status, bool by_break) {
  State& s = Current();
  CloseFiles();
  if (s.printer_busy) {
    // The end came in the middle of a print job: it stops there.
    s.printer_busy = false;
    s.printer->Abandon();
  }
  const bool cleared = !by_break && s.screen.cleared();
  s.screen.ShowCursor(false);
  // An empty page is not drawn, only to be taken away again.
  if (!cleared) s.backend->Flush(s.screen);
  throw ProgramEnd{status, 0, std::exchange(s.failure, {}), cleared};
}

}  // namespace

void EndProgram(int status) { End(status, /*by_break=*/false); }

}  // namespace console
