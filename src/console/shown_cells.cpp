/*
 * Keeps the record that Differs consults in step with a display that was lost, lent or scrolled.
 */
#include "console/shown_cells.h"

namespace console {

void ShownCells::Forget() {
  cells_.fill(kUnknown);
  scrolls_known_ = false;
}

void ShownCells::Reclaimed(const Screen& screen) {
  for (Value& cell : cells_) {
    // An unknown cell stays unknown, so it is still sent.
    if (cell != kUnknown) cell = kForeign;
  }
  foreign_until_ = screen.write_clock();
  scrolls_known_ = true;
  scrolls_ = screen.scroll_count();
}

std::uint64_t ShownCells::TakeScroll(const Screen& screen) {
  const std::uint64_t scrolled = scrolls_known_ ? screen.scroll_count() - scrolls_ : 0;
  scrolls_known_ = true;
  scrolls_ = screen.scroll_count();
  return scrolled;
}

void ShownCells::ScrollUp(int lines) {
  MoveRowsUp(cells_, lines);
  // With 2 lines, rows 23 and 24 become unknown.
  std::fill(cells_.begin() + CellIndex(25 - lines, 1), cells_.begin() + CellIndex(25, 1), kUnknown);
}

}  // namespace console
