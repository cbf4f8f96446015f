// The screen memory as the console's cells. A PC attribute becomes the
// console attribute with the same bits, as the colour bits agree
// (FOREGROUND_BLUE is 1 ... BACKGROUND_RED is 64); bit 7, blink, which the
// console lacks, is shown by turning the blinking cells' text off and on
// (the foreground takes the background's colour while off). Pure: the
// canvas keeps what the console shows (the display's model the renderer
// keeps too, over the console's own cells) and says which cells to write.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "console/shown_cells.h"
#include "console/windows/system.h"

namespace console::windows {

// The console attribute of a PC attribute; `blink_off`: a blinking cell in
// the half of its period when its text is hidden.
WORD ConsoleAttribute(std::uint8_t attribute, bool blink_off);

// A cell as the console takes it: the glyph of code page 437 and the
// attribute.
CHAR_INFO ConsoleCell(std::uint8_t character, std::uint8_t attribute, bool blink_off);

class Canvas {
 public:
  // Cells of one row to write, from `column` (0-79), `length` of them.
  struct Run {
    int row = 0;  // 0-24
    int column = 0;
    int length = 0;
    bool operator==(const Run&) const = default;
  };

  Canvas() { Invalidate(); }

  // Nothing of what the console shows is known: the next update writes
  // every cell.
  void Invalidate();

  // The console was lent and is back: what the child wrote is unknown, and
  // every cell keeps it until the program writes that cell again.
  void Reclaimed(const Screen& screen);

  // How many rows (0-23) rows 1-24 have scrolled up since the last update:
  // the console is to scroll them too, so that a child's text moves with
  // them; the canvas has moved what it knows. Call before Update.
  int TakeScroll(const Screen& screen);

  // Brings what the console shows to `screen`, its blinking cells off or
  // on: the runs of cells to write, whose new contents are in cells(). Runs
  // are at most one row long and never cover a cell left as a child wrote
  // it.
  std::vector<Run> Update(const Screen& screen, bool blink_off);

  // What the console shows, 80 cells a row, 25 rows.
  const std::array<CHAR_INFO, Screen::kCells>& cells() const { return cells_; }

  // Whether any cell on the screen blinks.
  bool Blinking() const { return blinking_; }

 private:
  // What the console shows, each cell as its glyph << 16 | its attribute.
  ShownCells shown_;
  // The cells as last written, where WriteConsoleOutputW takes them from.
  std::array<CHAR_INFO, Screen::kCells> cells_{};
  bool blinking_ = false;
};

// Whether blinking text is in the half of its period when it is hidden,
// `elapsed_ms` after blinking started: the first half shows it. A timer
// may wake a little early, so a time up to 20 ms before a half's end
// counts as its end.
bool BlinkOffAfter(long long elapsed_ms);

// The blink of the blinking cells: a timer that wakes the program at each
// half of the blink's period while a cell blinks, and which half is due.
class BlinkTimer {
 public:
  // How long a blinking cell's text stays on, and off.
  static constexpr int kHalfPeriodMs = 270;

  BlinkTimer();

  // Starts the timer, unless it is running or could not be made: whether
  // it started now.
  bool Start();
  // Stops it: whether it was running.
  bool Stop();

  bool running() const { return running_; }
  // Signalled at the end of each half while running.
  HANDLE handle() const { return timer_.get(); }

  // Whether blinking cells are now in the half with the text hidden.
  bool Off() const;

 private:
  UniqueHandle timer_;
  bool running_ = false;
  std::chrono::steady_clock::time_point since_;
};

}  // namespace console::windows
