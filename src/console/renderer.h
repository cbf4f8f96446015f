// Turns the screen memory into what a terminal must be sent to show it:
// only the cells that differ from what the terminal shows, with cheap
// cursor moves and only the colour changes needed, one frame at a time.
// Only the rows written since the last frame are compared (by the screen's
// write clock), so a frame after a typed key costs little more than its
// bytes. Pure: it keeps what it believes the terminal shows and returns
// bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"
#include "console/shown_cells.h"

namespace console {

// Appends the decimal digits of n, as in the parameters of a control sequence.
void AppendNumber(std::string& out, int n);

class Renderer {
 public:
  // Frames up to this many bytes are sent bare.
  static constexpr std::size_t kSmallFrame = 256;

  // `truecolor`: exact VGA colours as 24-bit SGR; otherwise the 16 ANSI
  // colours.
  explicit Renderer(bool truecolor);

  // The bytes that bring the terminal from what it shows to `screen`
  // (cells, cursor visibility and place), wrapped as one synchronized
  // update with the cursor hidden while drawing unless they are at most
  // kSmallFrame bytes; empty when the terminal already shows it.
  std::string Frame(const Screen& screen);

  // Nothing of what the terminal shows is known: the next frame clears it
  // and paints every cell.
  void Invalidate();

  // The terminal has just been cleared (default colours) with the cursor
  // at the top left and hidden.
  void Cleared();

  // The terminal was lent and is back, its modes reset and the cursor
  // hidden. What the child wrote, and where it left the cursor and the
  // colours, is unknown: every cell keeps what the terminal shows until
  // the program writes it, and each cell it writes is sent, whatever it
  // held before. The terminal's scroll moves the child's text with the
  // rows, as the screen memory's scroll moves the program's.
  void Reclaimed(const Screen& screen);

  // The SGR sequence that puts the colours of a PC attribute in force,
  // whatever was in force before: a reset, the foreground, the background
  // and the blink, in the colour form this renderer draws in (two
  // sequences where one would carry more than ansi::kMaxSgrParameters).
  std::string ColoursOf(std::uint8_t attribute) const;

 private:
  struct Shown {
    ShownCells cells;       // the PC cell, char | attribute << 8
    int row = 0;            // 1-25, 0 unknown
    int column = 0;         // 1-80, 0 unknown (also after writing column 80)
    int attribute = -1;     // the colours in force, -1 unknown
    int cursor_shown = -1;  // 1 shown, 0 hidden, -1 unknown
    bool clear_first = false;
    // Every cell the program had written by this tick of the screen's
    // write clock shows as `cells` says, and `cells` holds what the screen
    // memory held then (or a child's text): only the rows written since
    // can differ. Unless `compare_all`, when any cell may (cells unknown).
    std::uint64_t painted_at = 0;
    bool compare_all = true;
  };

  // One way of bringing the terminal up to date, drawn with the cursor
  // left as it is meanwhile; the same drawn with the cursor hidden
  // meanwhile follows from it (WithCursorHidden).
  struct Painted {
    std::string bytes;
    Shown shown;  // what the terminal shows after them
    // Where the bytes of the first cell sent begin; npos when none is.
    std::size_t first_cell = std::string::npos;
  };
  // The ways of making a frame, each painted once: a plain repaint and,
  // when rows 1-24 have scrolled and that may cost less, the terminal's
  // own scroll and then a repaint (which must be taken when it keeps a
  // child's text on the page). Defined where the renderer is complete.
  struct Candidates;
  Candidates Changes(const Screen& screen, std::uint64_t scrolled) const;
  // The cheaper of the candidates, drawn with the cursor hidden meanwhile
  // or not.
  const Painted& Cheapest(const Candidates& candidates, const Screen& screen, bool hide_cursor) const;
  // The bytes of `painted` with the cursor hidden from the first cell
  // sent to the end of the frame.
  std::string WithCursorHidden(const Painted& painted, const Screen& screen) const;
  // With `every_row`, each cell is compared, not only those of the rows
  // written since `shown` was painted. `first_cell`: where in the bytes
  // the first cell sent begins (npos when none is).
  std::string Paint(Shown& shown, const Screen& screen, bool every_row, std::size_t& first_cell) const;
  // Whether the terminal shows `screen` as it is: nothing written since,
  // and the cursor as it should be.
  bool Shows(const Screen& screen) const;
  std::string Move(const Shown& shown, int row, int column, const Screen::Memory& memory) const;
  class SgrWriter;
  void Colours(Shown& shown, std::uint8_t attribute, std::string& out) const;
  void AppendColours(std::string& out, std::uint8_t attribute) const;
  void AppendColour(SgrWriter& sgr, int colour, bool background) const;

  bool truecolor_;
  Shown shown_;
};

}  // namespace console
