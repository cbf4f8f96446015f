// The 80 x 25 colour text page: 2,000 cells of a character byte and an
// attribute byte in row order, exactly as PC colour text memory holds them,
// with the output position, the current colours and the PC's writing rules.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace console {

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kCells = kRows * kColumns;
  static constexpr int kBytes = kCells * 2;
  using Memory = std::array<std::uint8_t, kBytes>;

  Screen();

  // Foreground 0-31 (16 and up blinking), background 0-15 (8-15 act as 0-7).
  void SetColours(int foreground, int background);
  void Clear();
  void Move(int row, int column);
  void Write(std::string_view text);
  void EndLine();

  const Memory& memory() const { return memory_; }
  std::uint8_t CharAt(int row, int column) const;
  std::uint8_t AttrAt(int row, int column) const;
  std::uint8_t attribute() const { return attribute_; }
  int row() const { return row_; }
  int column() const { return column_; }
  // True while a scroll called for by writing the last cell of row 24 or 25
  // waits for the next write.
  bool scroll_held() const { return held_; }
  // True while the page is as the last Clear left it: no cell written and
  // no scroll since.
  bool cleared() const { return cleared_; }

  bool cursor_visible() const { return cursor_visible_; }
  void ShowCursor(bool visible);

  // Counts every change that can be seen: a cell, the cursor's visibility,
  // or the cursor's place while it is shown.
  std::uint64_t generation() const { return generation_; }

  // How many times rows 1-24 have scrolled up by one, ever: a display can
  // scroll instead of repainting, and line input can follow its echo.
  std::uint64_t scroll_count() const { return scrolls_; }

  // When each cell (0-1999, in row order) was last written, on a clock that
  // every write advances, whether or not the write changed the cell: a
  // display that has lost track of some cells (a child process drew on
  // them) learns which of them the program has written again since.
  // Scrolling moves the stamps with their rows.
  std::uint64_t write_clock() const { return clock_; }
  std::uint64_t WrittenAt(int cell) const { return stamps_[static_cast<std::size_t>(cell)]; }
  // The latest of those stamps in row 1-25: a display that showed the page
  // as it stood at some tick need only look at the rows written since.
  std::uint64_t RowWrittenAt(int row) const { return row_stamps_[static_cast<std::size_t>(row - 1)]; }

 private:
  void Put(std::uint8_t code);
  void Scroll();
  void Touch() { ++generation_; }

  Memory memory_{};
  std::uint8_t attribute_ = 0x07;
  int row_ = 1;
  int column_ = 1;
  bool held_ = false;
  bool cleared_ = false;
  bool cursor_visible_ = false;
  std::uint64_t scrolls_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t clock_ = 0;
  std::array<std::uint64_t, kCells> stamps_{};
  std::array<std::uint64_t, kRows> row_stamps_{};
};

// The cells of the page are numbered 0-1999 in row order; each takes two
// bytes, its character and then its attribute.

// The number of the cell at row 1-25, column 1-80.
constexpr int CellIndex(int row, int column) { return (row - 1) * Screen::kColumns + (column - 1); }

// Where cell `index` starts in the page: the offset of its character byte.
constexpr int CellOffset(int index) { return index * 2; }

// Where the cell at row 1-25, column 1-80 starts in the page.
constexpr int CellOffset(int row, int column) { return CellOffset(CellIndex(row, column)); }

// The character and the attribute of a cell of a page.
inline std::uint8_t CharAt(const Screen::Memory& page, int row, int column) {
  return page[CellOffset(row, column)];
}
inline std::uint8_t AttrAt(const Screen::Memory& page, int row, int column) {
  return page[CellOffset(row, column) + 1];
}

// Gives a cell of a page its character and attribute.
inline void SetCell(Screen::Memory& page, int row, int column, std::uint8_t character,
                    std::uint8_t attribute) {
  page[CellOffset(row, column)] = character;
  page[CellOffset(row, column) + 1] = attribute;
}

// PC attribute byte for a foreground 0-31 and a background 0-7.
constexpr std::uint8_t MakeAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 15) | ((background & 7) << 4) |
                                   (foreground >= 16 ? 0x80 : 0));
}

}  // namespace console
