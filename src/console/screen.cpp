/*
 * Applies the program's output to a page in memory. Write sends each byte through Put, which
 * stores it, stamps its cell and moves the position; a full row 24 scrolls at once from EndLine
 * but only later from Put. Touch marks visible changes, while the clock advances even for
 * unchanged cells.
 */
#include "console/screen.h"

#include <algorithm>
#include <string>

#include "console/failure.h"

namespace console {

Screen::Screen() {
  // Power-on state of a text page: blanks in light grey on black.
  for (int i = 0; i < kBytes; i += 2) {
    memory_[i] = ' ';
    memory_[i + 1] = 0x07;
  }
}

void Screen::SetColours(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    Fail("colours " + std::to_string(foreground) + " on " + std::to_string(background) + " are out of range");
  }
  // Foreground 20 on background 9 gives 0x94: 4, background 1 shifted to 0x10, and 0x80 for
  // blinking.
  attribute_ = MakeAttribute(foreground, background & 7);
}

void Screen::Clear() {
  // One new tick covers the whole page, blank cells included, so a child's text there counts as
  // overwritten.
  stamps_.fill(++clock_);
  row_stamps_.fill(clock_);
  for (int i = 0; i < kBytes; i += 2) {
    if (memory_[i] != ' ' || memory_[i + 1] != attribute_) {
      memory_[i] = ' ';
      memory_[i + 1] = attribute_;
      Touch();
    }
  }
  held_ = false;
  cleared_ = true;
  if (cursor_visible_ && (row_ != 1 || column_ != 1)) Touch();
  row_ = 1;
  column_ = 1;
}

void Screen::Move(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    Fail("the position row " + std::to_string(row) + ", column " + std::to_string(column) +
         " is off the screen");
  }
  // A scroll still held is dropped: moving away after filling the last cell leaves the page in
  // place.
  held_ = false;
  if (cursor_visible_ && (row != row_ || column != column_)) Touch();
  row_ = row;
  column_ = column;
}

void Screen::Write(std::string_view text) {
  if (text.empty()) return;
  if (held_) {
    held_ = false;
    Scroll();
  }
  // Text that would fit in a row is not split: at column 78, 3 characters stay and 4 start the
  // next line. Longer text breaks at the edge.
  if (text.size() <= static_cast<size_t>(kColumns) &&
      column_ + static_cast<int>(text.size()) - 1 > kColumns) {
    EndLine();
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (held_) {
      held_ = false;
      Scroll();
    }
    Put(static_cast<std::uint8_t>(text[i]));
  }
  if (cursor_visible_) Touch();
}

void Screen::Put(std::uint8_t code) {
  const int cell = CellIndex(row_, column_);
  const int at = CellOffset(cell);
  stamps_[static_cast<std::size_t>(cell)] = ++clock_;
  row_stamps_[static_cast<std::size_t>(row_ - 1)] = clock_;
  cleared_ = false;
  if (memory_[at] != code || memory_[at + 1] != attribute_) {
    memory_[at] = code;
    memory_[at + 1] = attribute_;
    Touch();
  }
  if (column_ < kColumns) {
    ++column_;
  } else if (row_ < 24) {
    ++row_;
    column_ = 1;
  } else {
    // The last cell of row 24 or 25: the scroll waits for more text.
    held_ = true;
    // Already where the text goes once the held scroll has emptied row 24, even when coming from
    // row 25.
    row_ = 24;
    column_ = 1;
  }
}

void Screen::EndLine() {
  // Put left the row at 24 with the held scroll, so this line end scrolls a second time.
  if (held_) {
    held_ = false;
    Scroll();
  }
  if (row_ < 24) {
    ++row_;
  } else {
    Scroll();
    row_ = 24;
  }
  column_ = 1;
  if (cursor_visible_) Touch();
}

void Screen::Scroll() {
  // Rows 2-24 move up to rows 1-23; row 25 never scrolls.
  std::copy(memory_.begin() + CellOffset(2, 1), memory_.begin() + CellOffset(25, 1), memory_.begin());
  std::copy(stamps_.begin() + CellIndex(2, 1), stamps_.begin() + CellIndex(25, 1), stamps_.begin());
  std::copy(row_stamps_.begin() + 1, row_stamps_.begin() + 24, row_stamps_.begin());
  ++clock_;
  // Index 23 is row 24, which comes in blank.
  row_stamps_[23] = clock_;
  for (int c = 1; c <= kColumns; ++c) {
    SetCell(memory_, 24, c, ' ', attribute_);
    stamps_[static_cast<std::size_t>(CellIndex(24, c))] = clock_;
  }
  ++scrolls_;
  cleared_ = false;
  Touch();
}

std::uint8_t Screen::CharAt(int row, int column) const { return console::CharAt(memory_, row, column); }
std::uint8_t Screen::AttrAt(int row, int column) const { return console::AttrAt(memory_, row, column); }

void Screen::ShowCursor(bool visible) {
  if (visible != cursor_visible_) Touch();
  cursor_visible_ = visible;
}

}  // namespace console
