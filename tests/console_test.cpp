/*
 * Checks the console's 25 by 80 screen, its keys, the ways a program ends and its printer line
 * against exact cells, bytes and results. Page tests drive a Screen directly. The others run a
 * small program body through RunProgram on a VirtualConsole, whose keys or break must be scripted
 * before the run. What happened is then read from the returned RunResult, from LastScreen, or from
 * variables the body captured by reference. Rows and columns count from 1.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

using namespace console;
using testing_support::CapturePrinter;
using testing_support::RowText;
using testing_support::RunProgram;

namespace {

TEST(Screen, WritingWrapsAtColumn80AndHoldsTheLastScroll) {
  Screen s;
  s.Move(5, 1);
  // Exactly 80 characters fill row 5, and the cursor wraps to row 6, column 1 at once. The line
  // end that follows therefore moves on from row 6, not from row 5.
  s.Write(std::string(80, 'a'));
  EXPECT_EQ(s.row(), 6);
  EXPECT_EQ(s.column(), 1);
  s.EndLine();
  EXPECT_EQ(s.row(), 7);  // an empty row 6 between

  // Filling the last cell leaves the scroll pending instead of doing it, so the character can
  // still be read where it was written.
  s.Move(25, 80);
  s.Write("z");
  EXPECT_TRUE(s.scroll_held());
  EXPECT_EQ(s.CharAt(25, 80), 'z');
  EXPECT_EQ(s.scroll_count(), 0u);
  s.Move(1, 1);  // a move drops the held scroll
  EXPECT_FALSE(s.scroll_held());
  EXPECT_EQ(s.scroll_count(), 0u);
  EXPECT_EQ(RowText(s, 5), std::string(80, 'a'));
}

TEST(Screen, HeldScrollHappensOnTheNextWriteAndRow25NeverScrolls) {
  Screen s;
  s.Move(1, 1);
  s.Write("top");
  s.Move(25, 1);
  s.Write("bottom");
  s.Move(24, 80);
  s.Write("x");
  EXPECT_TRUE(s.scroll_held());
  // The pending scroll runs before this character is placed: rows 1 to 24 move up, taking the x
  // from row 24 to row 23, and the y lands at the start of the emptied row 24.
  s.Write("y");
  EXPECT_EQ(s.scroll_count(), 1u);
  EXPECT_EQ(RowText(s, 1, 1, 3), "   ");  // row 1 scrolled away
  EXPECT_EQ(s.CharAt(23, 80), 'x');
  EXPECT_EQ(s.CharAt(24, 1), 'y');
  EXPECT_EQ(RowText(s, 25, 1, 6), "bottom");
}

TEST(Screen, TextThatDoesNotFitStartsOnTheNextRow) {
  Screen s;
  // Columns 75 to 80 hold six characters and the text has seven, so all of it moves to row 4 and
  // the rest of row 3 stays blank.
  s.Move(3, 75);
  s.Write("1234567");
  EXPECT_EQ(RowText(s, 4, 1, 7), "1234567");
  EXPECT_EQ(s.CharAt(3, 75), ' ');
  // Longer than a row: written where it stands, wrapping.
  s.Move(6, 75);
  // Six of the 81 characters fit on row 6 and the other 75 go on row 7, which leaves the cursor at
  // column 76.
  s.Write(std::string(81, 'b'));
  EXPECT_EQ(s.CharAt(6, 75), 'b');
  EXPECT_EQ(s.row(), 7);
  EXPECT_EQ(s.column(), 76);
}

TEST(Screen, EndLineFromRow25ScrollsRows1To24) {
  Screen s;
  s.Move(2, 1);
  s.Write("second");
  s.Move(25, 1);
  s.Write("prompt");
  // Rows 1 to 24 scroll up by one, so row 2 becomes row 1. The prompt on row 25 stays, and the
  // cursor ends on row 24.
  s.EndLine();
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 1);
  EXPECT_EQ(RowText(s, 1, 1, 6), "second");
  EXPECT_EQ(RowText(s, 25, 1, 6), "prompt");
}

TEST(Screen, AttributesCarryColoursAndBlink) {
  Screen s;
  // 30 is 16 + 14: the 16 sets the blink bit 0x80 and 14 is the low four bits. With background 1
  // shifted up by four bits this gives 0x80 + 0x10 + 0x0E = 0x9E.
  s.SetColours(30, 9);  // blinking yellow; background 9 acts as 1
  s.Write("x");
  EXPECT_EQ(s.AttrAt(1, 1), 0x9E);
  // Clearing fills the page with blanks in the current colours, not in default ones.
  s.Clear();
  EXPECT_EQ(s.AttrAt(25, 80), 0x9E);
  EXPECT_EQ(s.CharAt(25, 80), ' ');
}

TEST(Screen, CellsLieInThePageAsInPcTextMemory) {
  // Row by row, two bytes a cell: the character, then its attribute.
  const struct {
    // The offset is ((row - 1) * 80 + (column - 1)) * 2; for row 13, column 41 that is (960 + 40)
    // * 2 = 2000.
    int row, column, offset;
  } cells[] = {{1, 1, 0},      {1, 2, 2},     {1, 80, 158},  {2, 1, 160},
               {13, 41, 2000}, {25, 1, 3840}, {25, 80, 3998}};
  for (const auto& cell : cells) {
    SCOPED_TRACE(testing::Message() << "row " << cell.row << ", column " << cell.column);
    EXPECT_EQ(CellOffset(cell.row, cell.column), cell.offset);
    Screen s;
    s.SetColours(14, 1);
    s.Move(cell.row, cell.column);
    s.Write("x");
    const auto at = static_cast<std::size_t>(cell.offset);
    EXPECT_EQ(s.memory()[at], 'x');
    EXPECT_EQ(s.memory()[at + 1], 0x1E);
    EXPECT_EQ(CharAt(s.memory(), cell.row, cell.column), 'x');
    EXPECT_EQ(AttrAt(s.memory(), cell.row, cell.column), 0x1E);
    // SetCell works on a page taken from the screen. Finding a single y afterwards shows that the
    // character went into no second place.
    Screen::Memory page = s.memory();
    SetCell(page, cell.row, cell.column, 'y', 0x70);
    EXPECT_EQ(page[at], 'y');
    EXPECT_EQ(page[at + 1], 0x70);
    EXPECT_EQ(std::count(page.begin(), page.end(), 'y'), 1);
  }
}

TEST(Screen, OutOfRangeArgumentsFail) {
  Screen s;
  // Foregrounds run from 0 to 31, backgrounds from 0 to 15, rows from 1 to 25 and columns from 1
  // to 80; each value here lies just outside.
  EXPECT_THROW(s.SetColours(32, 0), Failure);
  EXPECT_THROW(s.SetColours(-1, 0), Failure);
  EXPECT_THROW(s.SetColours(7, 16), Failure);
  EXPECT_THROW(s.Move(0, 1), Failure);
  EXPECT_THROW(s.Move(26, 1), Failure);
  EXPECT_THROW(s.Move(1, 81), Failure);
  VirtualConsole vc;
  // A failure inside a program body comes back as a flag in the result, not as an exception in the
  // test.
  EXPECT_TRUE(RunProgram(vc, [] { CharText(256); }).failed);
}

TEST(Keys, UpperCaseConvertsAsciiAndPcLetters) {
  const std::string lower = "az\x84\x94\x81\x82\xa4\x86\x87{";
  const std::string upper = "AZ\x8e\x99\x9a\x90\xa5\x8f\x80{";
  VirtualConsole vc;
  std::string got;
  RunProgram(vc, [&] { got = UpperCase(lower); });
  EXPECT_EQ(got, upper);
}

TEST(Keys, TypedAheadKeysComeInOrderAndPausedOnesAfterAWait) {
  VirtualConsole vc;
  vc.Keys("ab").Pause().Keys("c");
  std::string got;
  const RunResult r = RunProgram(vc, [&] {
    // The loop has no exit of its own: the run stops when the scripted keys are used up, which the
    // result reports as script_ended.
    for (;;) {
      while (!KeyWaiting()) {
      }
      got += ReadKey();
    }
  });
  EXPECT_TRUE(r.script_ended);
  EXPECT_EQ(got, "abc");
  EXPECT_EQ(vc.waits().size(), 2u);
}

TEST(Keys, ABreakEndsTheProgramAtTheNextWrite) {
  VirtualConsole vc;
  vc.Break();
  const RunResult r = RunProgram(vc, [] {
    // Polling for a key does not act on the pending break. The write does, before its character
    // reaches the page, so cell (1, 1) stays blank.
    KeyWaiting();  // notices nothing
    WriteText("x");
  });
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(testing_support::LastScreen().CharAt(1, 1), ' ');
}

// Only the program's own end on a page it has just cleared, nothing written
// since, gives the display back empty; a break there leaves the page as it
// is, as every break does.
TEST(Ending, OnlyTheProgramsEndOnAPageJustClearedCountsAsCleared) {
  struct Case {
    const char* name;
    std::function<void()> body;
    bool cleared;
  };
  const Case cases[] = {
      {"end after a clear",
       [] {
         WriteText("menu");
         SetColours(7, 0);
         ClearScreen();
         EndProgram(0);
       },
       true},
      {"a move and a line end write nothing",
       [] {
         // A line end on row 10 only moves the cursor. From row 24, as in a later case, it
         // scrolls, and that counts as a change even though every row is blank.
         ClearScreen();
         MoveCursor(10, 5);
         EndLine();
         EndProgram(0);
       },
       true},
      {"end without a clear", [] { EndProgram(0); }, false},
      {"text after the clear",
       [] {
         ClearScreen();
         WriteText("Sorry");
         EndProgram(1);
       },
       false},
      {"blank text after the clear",
       [] {
         ClearScreen();
         WriteText(" ");
         EndProgram(0);
       },
       false},
      {"a scroll after the clear",
       [] {
         ClearScreen();
         MoveCursor(24, 1);
         EndLine();
         EndProgram(0);
       },
       false},
      {"a break on a page just cleared",
       [] {
         ClearScreen();
         // The break is set from inside the body so that the clear runs first; the write after it
         // then ends the program.
         CurrentKeyboard().SetBreak();
         WriteText("x");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualConsole vc;
    const RunResult r = RunProgram(vc, c.body);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.cleared, c.cleared);
  }
}

TEST(Keys, ReadLineEchoesAndEdits) {
  VirtualConsole vc;
  // The line goes from abc to ab, then abd. Escape empties it, ok is typed, scan code 75 takes
  // back the k, and the exclamation mark makes it "o!".
  vc.Keys("abc").Key("\b").Keys("d").Key("\x1b").Keys("ok").Scan(75).Keys("!\r");
  std::string line;
  RunProgram(vc, [&] {
    SetColours(14, 4);
    MoveCursor(25, 1);
    line = ReadLine(" Press Return... ");
  });
  EXPECT_EQ(line, "o!");
  const Screen& s = testing_support::LastScreen();
  // The prompt takes 17 columns, so the answer stands in 18 and 19. The blank in column 20, where
  // the d once stood, shows that erased characters are wiped from the page too.
  EXPECT_EQ(RowText(s, 25, 1, 20), " Press Return... o! ");
  EXPECT_EQ(s.row(), 24);
  EXPECT_FALSE(s.cursor_visible());
}

// The printer's line of 80 columns: a text that does not fit in the rest of
// the line (and fits in a line) starts a new one; a line break follows at
// once when the column reaches 80; control bytes take no column; a printer
// line end starts the count again.
TEST(Printer, TheLineOf80ColumnsBreaksAsThePcPrinterDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;  // "\n" alone: EndPrintLine
    std::string sent;
  };
  const std::string a79(79, 'a'), a80(80, 'a'), b2(2, 'b');
  // In the case longer than a line, one a fills column 80 and a break follows. The next line takes
  // the other 79 and a c, breaks again, and the last c begins a third.
  const std::vector<Case> cases = {
      {"ExactlyColumn80BreaksOnceAfterIt", {a80, "x"}, a80 + "\r\nx"},
      {"ExactlyColumn80AfterAnother", {a79, "b"}, a79 + "b\r\n"},
      {"OneTooManyStartsANewLineFirst", {a79, b2}, a79 + "\r\n" + b2},
      {"ControlBytesTakeNoColumn", {a79, "\f", "b", "c"}, a79 + "\fb\r\nc"},
      {"LongerThanALineIsNotMovedButBrokenAt80",
       {a79, a80 + "cc"},
       a79 + "a\r\n" + std::string(79, 'a') + "c\r\nc"},
      {"ALineEndStartsTheCountAgain", {a79, "\n", a79, "b"}, a79 + "\r\n" + a79 + "b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink is shared with the printer, which is handed over to the program, so the bytes sent
    // can still be read after the run.
    auto sink = std::make_shared<std::string>();
    VirtualConsole vc;
    RunProgram(vc, [&] {
      SetPrinter(std::make_unique<CapturePrinter>(sink));
      for (const std::string& text : c.texts) {
        if (text == "\n") {
          EndPrintLine();
        } else {
          PrintText(text);
        }
      }
    });
    EXPECT_EQ(*sink, c.sent);
  }
}

}  // namespace
