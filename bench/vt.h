// A small 80 x 25 terminal for the benchmark: it follows what the menu
// writes (cursor moves, colours, scroll region, modes, UTF-8 glyphs) so the
// benchmark can tell which cells a frame really changed and what the least
// bytes to change them would be.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace bench {

struct Cell {
  std::string glyph = " ";
  int fg = -1;  // PC colour 0-15, -1 the terminal's default
  int bg = -1;  // PC colour 0-7, -1 the terminal's default
  bool blink = false;

  bool SameColours(const Cell& other) const { return fg == other.fg && bg == other.bg && blink == other.blink; }
  bool operator==(const Cell& other) const { return glyph == other.glyph && SameColours(other); }
};

class Vt {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  void Feed(std::string_view bytes);

  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_shown() const { return cursor_shown_; }
  // The colours in force, as a cell would take them.
  Cell pen() const { return Cell{" ", fg_, bg_, blink_}; }
  // Escape sequences it did not understand.
  int unknown() const { return unknown_; }

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
  }
  Cell& Mutable(int row, int column) { return cells_[Index(row, column)]; }
  void LineFeed();
  void Put(std::string_view glyph);
  void Sequence(std::string_view parameters, char final, bool private_mode);
  void Sgr(std::string_view parameters);

  std::array<Cell, kRows * kColumns> cells_{};
  int row_ = 1, column_ = 1;
  int top_ = 1, bottom_ = kRows;
  int fg_ = -1, bg_ = -1;
  bool blink_ = false;
  bool wrap_ = true;
  bool wrap_pending_ = false;
  bool cursor_shown_ = true;
  int unknown_ = 0;
  std::string pending_;  // an incomplete sequence or glyph from the last feed
};

// Bytes of the shortest SGR sequence that turns the colours `from` into
// `to`: only the parameters that change, each as short as it can be.
std::size_t SgrBytes(const Cell& from, const Cell& to);

}  // namespace bench
