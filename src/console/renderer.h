// Turns the screen memory into what a terminal must be sent to show it:
// only the cells that differ from what the terminal shows, with cheap
// cursor moves and only the colour changes needed, one frame at a time.
// Only the rows written since the last frame are compared (by the screen's
// write clock), so a frame after a typed key costs little more than its
// bytes. A blank shows only its background (and its blink, where blink
// shows as a bright background), except under the cursor, where many
// terminals draw the cursor in the cell's colours. Where the terminal's
// drawing form allows it, runs of blanks are erased instead of written (a
// whole screen, the rest of a row, a run of cells) and a stretch of a row
// that has moved one column is shifted instead of written again, whichever
// costs fewer bytes. Pure: it keeps what it believes the terminal shows and
// returns bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"
#include "console/shown_cells.h"
#include "console/terminal_description.h"

namespace console {

// Appends the decimal digits of n, as in the parameters of a control sequence.
void AppendNumber(std::string& out, int n);

class Renderer {
 public:
  // Frames up to this many bytes are sent bare.
  static constexpr std::size_t kSmallFrame = 256;

  // `truecolor`: exact VGA colours as 24-bit SGR; otherwise the 16 ANSI
  // colours. Cells only, as for a terminal with no description.
  explicit Renderer(bool truecolor);
  explicit Renderer(const DrawingForm& form);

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
    // The PC cell, char | attribute << 8, as written; a blank the terminal
    // erased (Erased) has no foreground.
    ShownCells cells;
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
  // written since `shown` was painted. `erase_background` 0-7: the whole
  // screen is erased in that background first. `first_cell`: where in the
  // bytes the first change of a cell begins (npos when none is).
  std::string Paint(Shown& shown, const Screen& screen, bool every_row, int erase_background,
                    std::size_t& first_cell) const;
  // The background in which erasing the whole screen first may cost less
  // than painting over what it shows; -1 when none may.
  int ScreenEraseBackground(const Shown& shown, const Screen& screen, bool every_row) const;
  // One row of a frame: what each cell is to show.
  struct Row;
  // The row's cells that differ, shifted first where that costs less.
  void PaintRow(Shown& shown, const Row& cells, std::string& out, std::size_t& first_cell) const;
  // The row's cells that differ, written or erased.
  void PaintCells(Shown& shown, const Row& cells, std::string& out, std::size_t& first_cell) const;
  // Shifts the cells first to last one column, to the left or the right.
  void Shift(Shown& shown, const Row& cells, int first, int last, bool left, std::string& out) const;
  // Whether the terminal shows `screen` as it is: nothing written since,
  // and the cursor as it should be.
  bool Shows(const Screen& screen) const;
  // The cheapest move of the cursor to (row, column), appended; one that
  // writes cells again leaves them as they show.
  void MoveTo(Shown& shown, int row, int column, const Screen::Memory& memory, int cursor_cell,
              std::string& out) const;
  // What of a cell shows, to compare: a blank by its background (and its
  // blink where that shows) unless `whole` (the cell under the cursor).
  ShownCells::Value Visible(ShownCells::Value cell, bool whole) const;
  // The colours in force that show a blank of `attribute` (or, with
  // `erase`, erase to one), taking those of `next` where they do.
  void BlankColours(Shown& shown, std::uint8_t attribute, int next, bool erase, std::string& out) const;
  // A blank the terminal erased (or inserted) in the colours in force.
  ShownCells::Value Fill(const Shown& shown) const;
  class SgrWriter;
  void Colours(Shown& shown, std::uint8_t attribute, std::string& out) const;
  void AppendColours(std::string& out, std::uint8_t attribute) const;
  void AppendColour(SgrWriter& sgr, int colour, bool background) const;

  DrawingForm form_;
  Shown shown_;
};

}  // namespace console
