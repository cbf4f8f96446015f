#include "console/windows/cells.h"

#include <algorithm>

#include "console/cp437.h"

namespace console::windows {

WORD ConsoleAttribute(std::uint8_t attribute, bool blink_off) {
  WORD colours = attribute & 0x7F;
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

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

}  // namespace

void Canvas::Invalidate() {
  known_.fill(Known::kNo);
  scrolls_known_ = false;
}

void Canvas::Reclaimed(const Screen& screen) {
  for (Known& known : known_) {
    if (known == Known::kYes) known = Known::kForeign;
  }
  foreign_until_ = screen.write_clock();
  scrolls_known_ = true;
  scrolls_ = screen.scroll_count();
}

int Canvas::TakeScroll(const Screen& screen) {
  const std::uint64_t scrolled = scrolls_known_ ? screen.scroll_count() - scrolls_ : 0;
  scrolls_known_ = true;
  scrolls_ = screen.scroll_count();
  if (scrolled == 0) return 0;
  // Rows 1-24 move up; the rows that come in are unknown. Scrolling them
  // all away is as good as writing them anew.
  const int lines = static_cast<int>(std::min<std::uint64_t>(scrolled, 24));
  const int moved = CellIndex(25 - lines, 1);
  const int by = lines * Screen::kColumns;
  std::copy(cells_.begin() + by, cells_.begin() + by + moved, cells_.begin());
  std::copy(known_.begin() + by, known_.begin() + by + moved, known_.begin());
  std::fill(known_.begin() + moved, known_.begin() + CellIndex(25, 1), Known::kNo);
  return lines < 24 ? lines : 0;
}

std::vector<Canvas::Run> Canvas::Update(const Screen& screen, bool blink_off) {
  std::vector<Run> runs;
  blinking_ = false;
  for (int row = 0; row < Screen::kRows; ++row) {
    Run run{row, 0, 0};
    for (int column = 0; column < Screen::kColumns; ++column) {
      const int index = row * Screen::kColumns + column;
      const auto at = static_cast<std::size_t>(index);
      const std::uint8_t attribute = screen.memory()[CellOffset(index) + 1];
      if ((attribute & 0x80) != 0) blinking_ = true;
      const CHAR_INFO cell = ConsoleCell(screen.memory()[CellOffset(index)], attribute, blink_off);
      bool write = false;
      switch (known_[at]) {
        case Known::kYes: write = !SameCell(cells_[at], cell); break;
        case Known::kNo: write = true; break;
        case Known::kForeign: write = screen.WrittenAt(index) > foreign_until_; break;
      }
      if (write) {
        cells_[at] = cell;
        known_[at] = Known::kYes;
        if (run.length == 0) run.column = column;
        run.length = column + 1 - run.column;
      } else if (known_[at] == Known::kForeign && run.length > 0) {
        // A child's text is not written over: the run ends before it.
        runs.push_back(run);
        run.length = 0;
      }
    }
    if (run.length > 0) runs.push_back(run);
  }
  return runs;
}

}  // namespace console::windows
