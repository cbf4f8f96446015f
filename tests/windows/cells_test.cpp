// The screen memory as the console's cells: the attribute mapping, blink,
// which cells a flush writes, and which half of the blink is due.
#include "console/windows/cells.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/screen.h"

namespace {

using console::Screen;
using console::windows::BlinkOffAfter;
using console::windows::Canvas;
using console::windows::ConsoleAttribute;
using console::windows::ConsoleCell;
using Runs = std::vector<Canvas::Run>;

TEST(ConsoleAttribute, HasThePcBitsWithoutBlink) {
  // The console's colour bits are the PC's.
  static_assert(FOREGROUND_BLUE == 0x01 && FOREGROUND_GREEN == 0x02 && FOREGROUND_RED == 0x04 &&
                FOREGROUND_INTENSITY == 0x08 && BACKGROUND_BLUE == 0x10 && BACKGROUND_GREEN == 0x20 &&
                BACKGROUND_RED == 0x40);
  for (int attribute = 0; attribute < 256; ++attribute) {
    const auto pc = static_cast<std::uint8_t>(attribute);
    EXPECT_EQ(ConsoleAttribute(pc, false), attribute & 0x7F) << attribute;
    // Bit 7 would be BACKGROUND_INTENSITY: never set.
    EXPECT_EQ(ConsoleAttribute(pc, true) & BACKGROUND_INTENSITY, 0) << attribute;
    if (attribute < 0x80) {
      EXPECT_EQ(ConsoleAttribute(pc, true), attribute) << "no blink, no change";
    }
  }
}

TEST(ConsoleAttribute, BlinkingTextIsHiddenInTheBackgroundColourWhileOff) {
  struct Case {
    std::uint8_t pc;
    WORD off;
  };
  for (const Case c : {Case{0x9E, 0x11}, Case{0x8F, 0x00}, Case{0xF0, 0x77}, Case{0xC7, 0x44}}) {
    EXPECT_EQ(ConsoleAttribute(c.pc, true), c.off) << int{c.pc};
    EXPECT_EQ(ConsoleAttribute(c.pc, false), c.pc & 0x7F) << int{c.pc};
  }
}

TEST(ConsoleCell, ShowsTheCodePage437Glyph) {
  struct Case {
    std::uint8_t code;
    wchar_t glyph;
  };
  for (const Case c : {Case{0, L' '}, Case{1, L'\u263A'}, Case{'A', L'A'}, Case{127, L'\u2302'},
                       Case{156, L'\u00A3'}, Case{219, L'\u2588'}, Case{255, L' '}}) {
    const CHAR_INFO cell = ConsoleCell(c.code, 0x1E, false);
    EXPECT_EQ(cell.Char.UnicodeChar, c.glyph) << int{c.code};
    EXPECT_EQ(cell.Attributes, 0x1E);
  }
}

Runs FullRows() {
  Runs rows;
  for (int row = 0; row < Screen::kRows; ++row) rows.push_back({row, 0, Screen::kColumns});
  return rows;
}

// What the console shows at (row, column), counted from 1.
CHAR_INFO Shown(const Canvas& canvas, int row, int column) {
  return canvas.cells()[static_cast<std::size_t>(console::CellIndex(row, column))];
}

TEST(Canvas, WritesEverythingFirstThenOnlyWhatChanged) {
  Screen screen;
  Canvas canvas;
  EXPECT_EQ(canvas.Update(screen, false), FullRows());
  EXPECT_TRUE(canvas.Update(screen, false).empty());

  screen.Move(3, 10);
  screen.SetColours(14, 1);
  screen.Write("A");
  EXPECT_EQ(canvas.Update(screen, false), (Runs{{2, 9, 1}}));
  EXPECT_EQ(Shown(canvas, 3, 10).Char.UnicodeChar, L'A');
  EXPECT_EQ(Shown(canvas, 3, 10).Attributes, 0x1E);

  // Two changes in a row: one run from the first to the last.
  screen.Move(5, 2);
  screen.Write("x");
  screen.Move(5, 70);
  screen.Write("y");
  EXPECT_EQ(canvas.Update(screen, false), (Runs{{4, 1, 69}}));

  // Writing what is there already writes nothing.
  screen.Move(5, 2);
  screen.Write("x");
  EXPECT_TRUE(canvas.Update(screen, false).empty());

  canvas.Invalidate();
  EXPECT_EQ(canvas.Update(screen, false), FullRows());
}

TEST(Canvas, BlinkingCellsAloneAreWrittenAsTheyTurn) {
  Screen screen;
  Canvas canvas;
  canvas.Update(screen, false);
  EXPECT_FALSE(canvas.Blinking());
  screen.Move(9, 30);
  screen.SetColours(14 + 16, 1);  // yellow on blue, blinking
  screen.Write("__");
  canvas.Update(screen, false);
  EXPECT_TRUE(canvas.Blinking());
  EXPECT_EQ(Shown(canvas, 9, 30).Attributes, 0x1E);

  EXPECT_EQ(canvas.Update(screen, true), (Runs{{8, 29, 2}}));
  EXPECT_EQ(Shown(canvas, 9, 30).Attributes, 0x11);
  EXPECT_EQ(Shown(canvas, 9, 31).Attributes, 0x11);
  EXPECT_TRUE(canvas.Update(screen, true).empty());
  EXPECT_EQ(canvas.Update(screen, false), (Runs{{8, 29, 2}}));

  // Once no cell blinks, the back-end's timer has nothing to do.
  screen.SetColours(7, 0);
  screen.Clear();
  canvas.Update(screen, true);
  EXPECT_FALSE(canvas.Blinking());
}

TEST(Canvas, AChildsTextStaysUntilTheProgramWritesOverIt) {
  Screen screen;
  Canvas canvas;
  canvas.Update(screen, false);
  // The console is lent; what the child writes is unknown.
  canvas.Reclaimed(screen);
  EXPECT_TRUE(canvas.Update(screen, false).empty()) << "the child's text is not painted over";

  // The program writes the prompt on row 25: those cells alone.
  screen.Move(25, 1);
  screen.Write(" Press Return... ");
  EXPECT_EQ(canvas.Update(screen, false), (Runs{{24, 0, 17}}));

  // A cell written again between foreign ones is a run of its own.
  screen.Move(2, 5);
  screen.Write("a");
  screen.Move(2, 7);
  screen.Write("b");
  EXPECT_EQ(canvas.Update(screen, false), (Runs{{1, 4, 1}, {1, 6, 1}}));

  // Clearing the screen writes over every cell the child may have
  // written; only the cell known to hold a blank already is left.
  screen.Clear();
  Runs rows = FullRows();
  rows.back() = {24, 1, 79};
  EXPECT_EQ(canvas.Update(screen, false), rows);
}

TEST(Canvas, AScrollMovesRowsOneToTwentyFourAndTheChildsTextWithThem) {
  Screen screen;
  Canvas canvas;
  screen.Move(2, 1);
  screen.Write("second");
  screen.Move(25, 1);
  screen.Write("bottom");
  canvas.Update(screen, false);
  canvas.Reclaimed(screen);  // row 3 onwards: whatever a child wrote

  screen.Move(24, 1);
  screen.EndLine();  // one scroll of rows 1-24
  EXPECT_EQ(canvas.TakeScroll(screen), 1);
  EXPECT_EQ(Shown(canvas, 1, 1).Char.UnicodeChar, L's') << "what was row 2 is row 1";
  // The new row 24 is written; the moved rows keep the child's text; row
  // 25 does not move.
  EXPECT_EQ(canvas.Update(screen, false), (Runs{{23, 0, 80}}));
  EXPECT_EQ(canvas.TakeScroll(screen), 0);

  // Scrolling all 24 rows away leaves nothing to move: they are written.
  for (int i = 0; i < 30; ++i) screen.EndLine();
  EXPECT_EQ(canvas.TakeScroll(screen), 0);
  Runs rows = FullRows();
  rows.pop_back();
  EXPECT_EQ(canvas.Update(screen, false), rows);
}

TEST(BlinkOffAfter, HidesTheTextEverySecondHalfOfThePeriod) {
  struct Case {
    long long elapsed_ms;
    bool off;
  };
  // Halves of 270 ms; a wake up to 20 ms early counts as the half's end.
  for (const Case c :
       {Case{0, false}, Case{249, false}, Case{250, true}, Case{270, true}, Case{519, true}, Case{520, false},
        Case{790, true}, Case{10 * 270 - 21, true}, Case{10 * 270 - 20, false}}) {
    EXPECT_EQ(BlinkOffAfter(c.elapsed_ms), c.off) << c.elapsed_ms;
  }
}

}  // namespace
