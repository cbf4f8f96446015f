// The bound of a whole-screen paint: a model of the fewest bytes that draw
// a screen exactly on a terminal that shows nothing known, written from the
// screen's cells as the terminal shows them, not from the program's code.
//
// The stream it models: one cursor move for each stretch of cells written
// (the shortest of the absolute move and the relative ones: line feeds or
// CUD, CUU, CUF, CUB, backspaces, a carriage return), the shortest colour
// change before a cell in other colours (a blank needs only its background,
// and its blink where blink shows as a bright background; it may take the
// foreground of the next cell written), the cells' glyphs. Where the
// terminal erases in the background in force (bce, with ECH, EL and ED): a
// run of blanks of one background may be erased instead (ECH, or EL to the
// row's end; the cursor stays where the erase began), and one erase of the
// whole screen (ED) may come first, in any background. The cell under the
// cursor shown is written whole, and the cursor placed and shown. Every
// choice is weighed in every combination (a shortest path through the
// cells in row order), so the stream is one that paints the screen with no
// wrong cell: the bound can be reached.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench.h"

namespace bench {

struct BoundTerminal {
  bool erase = false;            // bce, with ECH, EL and ED
  bool blink_on_blanks = false;  // blink shows as a bright background
};

// A screen as the bound reads it, small enough to keep: each cell's glyph
// (its bytes, and whether it is a blank) and colours; the cursor shown.
struct BoundScreen {
  struct Cell {
    std::uint8_t bytes;
    bool blank;
    std::int8_t fg, bg;
    bool blink;
  };
  std::array<Cell, Vt::kRows * Vt::kColumns> cells;
  int cursor_row = 0;  // 0: hidden
  int cursor_column = 0;

  static BoundScreen Of(const Vt& vt);
  // The same screen, the same key.
  std::string Key() const;
};

std::size_t PaintBound(const BoundScreen& screen, const BoundTerminal& terminal);
inline std::size_t PaintBound(const Vt& screen, const BoundTerminal& terminal) {
  return PaintBound(BoundScreen::Of(screen), terminal);
}

}  // namespace bench
