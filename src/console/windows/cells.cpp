/*
 * Turns the screen memory into console cells and finds the runs that differ from what the console
 * shows. TakeScroll first shifts the model of shown cells and the stored cells together; Update
 * then compares every cell, blink applied, and records the changed ones in both. BlinkTimer
 * supplies the phase, counted from the moment its timer started.
 */
#include "console/windows/cells.h"

#include <algorithm>

#include "console/cp437.h"

namespace console::windows {

WORD ConsoleAttribute(std::uint8_t attribute, bool blink_off) {
  WORD colours = attribute & 0x7F;
  // The background's colour is copied into the foreground: 0x9E gives 0x1E while on and 0x11 while
  // off.
  if ((attribute & 0x80) != 0 && blink_off) colours = (colours & 0x70) | ((colours >> 4) & 0x07);
  return colours;
}

CHAR_INFO ConsoleCell(std::uint8_t character, std::uint8_t attribute, bool blink_off) {
  CHAR_INFO cell{};
  cell.Char.UnicodeChar = static_cast<WCHAR>(GlyphOf(character));
  cell.Attributes = ConsoleAttribute(attribute, blink_off);
  return cell;
}

namespace {

// A console cell as the canvas compares it: its glyph and attribute.
ShownCells::Value Compared(const CHAR_INFO& cell) {
  return static_cast<ShownCells::Value>(cell.Char.UnicodeChar) << 16 | cell.Attributes;
}

}  // namespace

void Canvas::Invalidate() { shown_.Forget(); }

void Canvas::Reclaimed(const Screen& screen) { shown_.Reclaimed(screen); }

int Canvas::TakeScroll(const Screen& screen) {
  const std::uint64_t scrolled = shown_.TakeScroll(screen);
  if (scrolled == 0) return 0;
  // Rows 1-24 move up; the rows that come in are unknown. Scrolling them
  // all away is as good as writing them anew.
  const int lines = static_cast<int>(std::min<std::uint64_t>(scrolled, 24));
  shown_.ScrollUp(lines);
  MoveRowsUp(cells_, lines);
  // A scroll of 3 returns 3; one of 30 is cut to 24 and returns 0, as no old row is left for the
  // console to move.
  return lines < 24 ? lines : 0;
}

std::vector<Canvas::Run> Canvas::Update(const Screen& screen, bool blink_off) {
  std::vector<Run> runs;
  blinking_ = false;
  for (int row = 0; row < Screen::kRows; ++row) {
    Run run{row, 0, 0};
    for (int column = 0; column < Screen::kColumns; ++column) {
      const int index = row * Screen::kColumns + column;
      const std::uint8_t attribute = screen.memory()[CellOffset(index) + 1];
      // Noted before the comparison, so that a blinking cell that needs no writing counts too.
      if ((attribute & 0x80) != 0) blinking_ = true;
      const CHAR_INFO cell = ConsoleCell(screen.memory()[CellOffset(index)], attribute, blink_off);
      if (shown_.Differs(index, Compared(cell), screen)) {
        cells_[static_cast<std::size_t>(index)] = cell;
        shown_.Set(index, Compared(cell));
        if (run.length == 0) run.column = column;
        // Unchanged cells between two changed ones join the run: changes at columns 5 and 9 alone
        // give column 5, length 5.
        run.length = column + 1 - run.column;
      } else if (shown_.Foreign(index) && run.length > 0) {
        // A child's text is not written over: the run ends before it.
        runs.push_back(run);
        run.length = 0;
      }
    }
    if (run.length > 0) runs.push_back(run);
  }
  return runs;
}

// At 249 ms, 269 / 270 is 0, shown; at 250 ms it is 1, hidden; at 520 ms it is 2, shown again.
bool BlinkOffAfter(long long elapsed_ms) { return ((elapsed_ms + 20) / BlinkTimer::kHalfPeriodMs) % 2 == 1; }

// Auto-reset: the wait that a signal ends also clears it, so the next wait sleeps until the next
// half.
BlinkTimer::BlinkTimer() : timer_(CreateWaitableTimerW(nullptr, FALSE, nullptr)) {}

bool BlinkTimer::Start() {
  if (running_ || !timer_) return false;
  LARGE_INTEGER due;
  due.QuadPart = -10000LL * kHalfPeriodMs;  // relative, in 100 ns
  if (!SetWaitableTimer(timer_.get(), &due, kHalfPeriodMs, nullptr, nullptr, FALSE)) return false;
  running_ = true;
  since_ = std::chrono::steady_clock::now();
  return true;
}

bool BlinkTimer::Stop() {
  if (!running_) return false;
  CancelWaitableTimer(timer_.get());
  running_ = false;
  return true;
}

bool BlinkTimer::Off() const {
  // With the timer stopped the text counts as shown, so no cell stays hidden.
  if (!running_) return false;
  const auto elapsed = std::chrono::steady_clock::now() - since_;
  return BlinkOffAfter(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace console::windows
