// What a display shows of the screen memory, cell by cell, as the back-end
// that draws it believes: each cell known to show a value (in the form the
// back-end draws: the terminal's renderer keeps the PC cell, the Windows
// console its glyph and attribute), unknown, or left as a child process
// wrote it while the display was lent. The back-ends share it, so that
// they agree on which cells to send, how long a child's text stays, and
// how a scroll moves what the display shows. Pure.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "console/screen.h"

namespace console {

// Rows 1-24 of a page of cells moved up `lines` rows (1-24), as a scroll
// moves them; the rows that come in keep what they held.
template <typename Cell>
void MoveRowsUp(std::array<Cell, Screen::kCells>& cells, int lines) {
  const int by = lines * Screen::kColumns;
  std::copy(cells.begin() + by, cells.begin() + CellIndex(25, 1), cells.begin());
}

class ShownCells {
 public:
  // What a cell shows, as the back-end compares it. The values below are
  // none that a display shows.
  using Value = std::uint32_t;
  // Unknown: sent whatever the program put there.
  static constexpr Value kUnknown = 0xFFFFFFFF;
  // As a child left it: not sent until the program writes it again.
  static constexpr Value kForeign = 0xFFFFFFFE;
  // Blank in the display's own colours, as clearing it leaves it: sent as
  // an unknown cell is, but what a child writes over it stays.
  static constexpr Value kBlank = 0xFFFFFFFD;

  ShownCells() { Forget(); }

  // Nothing of what the display shows is known, nor how far it has
  // scrolled.
  void Forget();

  // The display has just been cleared in its own colours.
  void Blanked() { cells_.fill(kBlank); }

  // The display was lent and is back: every cell it was known to show, or
  // cleared, shows what the child left there, until the program writes
  // that cell after now; a scroll from now on moves the child's text.
  void Reclaimed(const Screen& screen);

  Value operator[](int cell) const { return cells_[static_cast<std::size_t>(cell)]; }
  void Set(int cell, Value value) { cells_[static_cast<std::size_t>(cell)] = value; }

  // Every cell shows `value`.
  void Fill(Value value) { cells_.fill(value); }

  // Whether `cell` is to be sent to show `value`: it shows something else
  // (`same` tells whether what it holds shows as `value` does), or a
  // child's text that the program has written over since.
  template <typename Same = std::equal_to<Value>>
  bool Differs(int cell, Value value, const Screen& screen, Same same = {}) const {
    const Value held = (*this)[cell];
    if (held == kForeign) return screen.WrittenAt(cell) > foreign_until_;
    return !same(held, value);
  }
  bool Foreign(int cell) const { return (*this)[cell] == kForeign; }
  // Whether `cell` shows a child's text the program had not written over
  // by the tick `written` of the screen's write clock.
  bool ChildsTextAt(int cell, std::uint64_t written) const {
    return Foreign(cell) && written <= foreign_until_;
  }

  // How many times rows 1-24 of `screen` have scrolled since the last call
  // (none the first time, nor after Forget or Reclaimed).
  std::uint64_t TakeScroll(const Screen& screen);

  // Rows 1-24 moved up `lines` rows (1-24), as the display's scroll moves
  // them; the rows that come in are unknown.
  void ScrollUp(int lines);

 private:
  std::array<Value, Screen::kCells> cells_;
  // Foreign cells written at or before this tick of the screen's write
  // clock still show the child's text.
  std::uint64_t foreign_until_ = 0;
  bool scrolls_known_ = false;
  std::uint64_t scrolls_ = 0;
};

}  // namespace console
