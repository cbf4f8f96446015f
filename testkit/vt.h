// A small 80 x 25 terminal that follows what a program writes (cursor
// moves, colours, scroll region, modes, UTF-8 glyphs), for the tests and
// the benchmark. It knows nothing of the program's own code: what it shows
// is an independent reading of the bytes sent.
//
// So it keeps its own copies of the PC facts it needs (the 80 x 25 screen,
// the attribute byte's layout, the PC colour of each ANSI colour number,
// the VGA palette), on purpose, though the program has them too: an oracle
// must not share the code it checks, or a mistake there would pass in both.
//
// Read leniently, it takes what a real terminal would and counts the
// sequences it does not know. Read strictly, it takes only what the
// renderer may send (its moves, SGR in the 16 PC colours or the 24-bit VGA
// palette, the scroll region, the cursor, wrap and synchronized-update
// modes, CR, LF and BS, erasing the screen, and the erases, inserts and
// deletes of characters that the terminal's description lists) and reports
// everything else: other controls, sequences, modes and SGR parameters, an
// SGR of more parameters than every terminal reads, a colour outside the
// palette, a cursor placed off the screen, an erase, insert or delete the
// description does not list, and a write that ends inside a sequence or a
// glyph.
//
// It erases as terminals do: in the current background where the
// description says so (bce), in the default colours otherwise; an erased
// cell has no foreground and no blink.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace testkit {

struct Cell {
  std::string glyph = " ";
  int fg = -1;  // PC colour 0-15, -1 the terminal's default
  int bg = -1;  // PC colour 0-7, -1 the terminal's default
  bool blink = false;

  bool SameColours(const Cell& other) const {
    return fg == other.fg && bg == other.bg && blink == other.blink;
  }
  bool operator==(const Cell& other) const { return glyph == other.glyph && SameColours(other); }
};

// What the terminal's description says of it, beyond what every terminal
// does.
struct Abilities {
  bool bce = false;              // erases, inserts and scrolls in the current background
  bool erase = false;            // erases characters and the rest of a line (ECH, EL)
  bool insert_delete = false;    // inserts and deletes characters (ICH, DCH)
  bool blink_on_blanks = false;  // shows blink as a bright background, so on a blank too
};

// A terminal of today as the program finds it in xterm: all of the above
// but the bright background.
inline constexpr Abilities kXtermAbilities{true, true, true, false};

class Vt {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // The most parameters of one SGR sequence that every terminal reads.
  static constexpr std::size_t kMaxSgrParameters = 10;

  // Told what was sent that a strict reading does not take.
  using Unexpected = std::function<void(const std::string& what)>;

  // Lenient.
  explicit Vt(Abilities abilities = {}) : abilities_(abilities) {}
  explicit Vt(Unexpected unexpected, Abilities abilities = {})
      : unexpected_(std::move(unexpected)), abilities_(abilities) {}

  void Feed(std::string_view bytes);

  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_shown() const { return cursor_shown_; }
  // Synchronized updates begun and not yet ended.
  int sync_depth() const { return sync_depth_; }
  // The colours in force, as a cell would take them.
  Cell pen() const { return Cell{" ", fg_, bg_, blink_}; }
  // Escape sequences it did not understand.
  int unknown() const { return unknown_; }
  const Abilities& abilities() const { return abilities_; }

  // Whether the cell at (row, column) shows the glyph in those colours, as a
  // person sees it: a blank only by its background (and its blink where
  // blink shows as a bright background), except under the cursor shown,
  // where many terminals draw the cursor in the cell's colours.
  bool Shows(int row, int column, const std::string& glyph, int fg, int bg, bool blink) const;

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
  }
  bool strict() const { return static_cast<bool>(unexpected_); }
  // Something a strict reading does not take (a lenient one goes on).
  void Report(const std::string& what) const;
  Cell& Mutable(int row, int column) { return cells_[Index(row, column)]; }
  Cell Blank() const { return Cell{" ", -1, abilities_.bce ? bg_ : -1, false}; }
  // The strict reading reports an erase, insert or delete the description
  // does not list.
  void Listed(bool listed, const std::string& sequence) const;
  void LineFeed();
  void Put(std::string_view glyph);
  void Escape(std::string_view sequence);
  void Sequence(std::string_view parameters, char final, char prefix);
  void Modes(std::string_view parameters, char final);
  void Sgr(std::string_view parameters);

  Unexpected unexpected_;
  Abilities abilities_;
  std::array<Cell, kRows * kColumns> cells_{};
  int row_ = 1, column_ = 1;
  int top_ = 1, bottom_ = kRows;
  int fg_ = -1, bg_ = -1;
  bool blink_ = false;
  bool wrap_ = true;
  bool wrap_pending_ = false;
  bool cursor_shown_ = true;
  int sync_depth_ = 0;
  int unknown_ = 0;
  std::string pending_;  // an incomplete sequence or glyph from the last feed
};

// Cells where the terminal does not show a PC screen image (Vt::Shows): a
// character byte and an attribute byte a cell, row by row, the character
// shown as `glyph` gives it (UTF-8).
template <typename Image, typename GlyphOf>
int Differences(const Vt& vt, const Image& image, GlyphOf glyph) {
  int differences = 0;
  for (int i = 0; i < Vt::kRows * Vt::kColumns; ++i) {
    const auto ch = static_cast<std::uint8_t>(image[static_cast<std::size_t>(i) * 2]);
    const auto attr = static_cast<std::uint8_t>(image[static_cast<std::size_t>(i) * 2 + 1]);
    if (!vt.Shows(i / Vt::kColumns + 1, i % Vt::kColumns + 1, std::string(glyph(ch)), attr & 15,
                  (attr >> 4) & 7, (attr & 0x80) != 0)) {
      ++differences;
    }
  }
  return differences;
}

}  // namespace testkit
