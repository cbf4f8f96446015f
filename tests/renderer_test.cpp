#include "console/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"

using console::GlyphUtf8;
using console::Renderer;
using console::Screen;

namespace {

// A small terminal that understands exactly what the renderer may send,
// with auto-wrap off, and fails the test on anything else.
class Vt {
 public:
  struct Cell {
    std::string glyph = " ";
    int fg = -1, bg = -1;  // PC colours; -1 the terminal's default
    bool blink = false;
  };

  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = Sequence(bytes, i);
      } else if (b == '\r') {
        col_ = 1, ++i;
      } else if (b == '\n') {
        if (row_ == bottom_) ScrollUp(); else if (row_ < 25) ++row_;
        ++i;
      } else if (b == '\b') {
        if (col_ > 1) --col_;
        ++i;
      } else if (b < 0x20 || b == 0x7f) {
        ADD_FAILURE() << "control byte " << int(b) << " at " << i;
        ++i;
      } else {
        std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        Cell& c = At(row_, col_);
        c.glyph = bytes.substr(i, len);
        c.fg = fg_, c.bg = bg_, c.blink = blink_;
        if (col_ < 80) ++col_;  // no wrap
        i += len;
      }
    }
  }

  Cell& At(int row, int col) { return cells_[static_cast<std::size_t>((row - 1) * 80 + col - 1)]; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursor_shown() const { return cursor_shown_; }
  int sync_depth() const { return sync_; }

  // Cells that differ from the memory.
  int Differences(const Screen::Memory& memory) {
    int differences = 0;
    for (int i = 0; i < 2000; ++i) {
      const Cell& c = cells_[static_cast<std::size_t>(i)];
      const std::uint8_t ch = memory[static_cast<std::size_t>(i) * 2];
      const std::uint8_t attr = memory[static_cast<std::size_t>(i) * 2 + 1];
      if (c.glyph != GlyphUtf8(ch) || c.fg != (attr & 15) || c.bg != ((attr >> 4) & 7) ||
          c.blink != ((attr & 0x80) != 0)) {
        ++differences;
      }
    }
    return differences;
  }

 private:
  static int PcOfAnsi(int ansi) {
    static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPc[ansi];
  }
  static int PcOfRgb(int r, int g, int b) {
    static constexpr int kPalette[16][3] = {
        {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
        {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255}, {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) {
      if (kPalette[i][0] == r && kPalette[i][1] == g && kPalette[i][2] == b) return i;
    }
    ADD_FAILURE() << "not a VGA colour";
    return -2;
  }

  void ScrollUp() {
    for (int r = top_; r < bottom_; ++r) {
      for (int c = 1; c <= 80; ++c) At(r, c) = At(r + 1, c);
    }
    for (int c = 1; c <= 80; ++c) At(bottom_, c) = Cell{" ", -9, -9, false};  // fill is not relied on
  }

  std::size_t Sequence(const std::string& s, std::size_t i) {
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      ADD_FAILURE() << "unexpected escape at " << i;
      return i + 1;
    }
    std::size_t j = i + 2;
    bool priv = false;
    if (j < s.size() && s[j] == '?') priv = true, ++j;
    std::vector<int> p{-1};
    while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) {
      if (s[j] == ';') {
        p.push_back(-1);
      } else {
        p.back() = (p.back() < 0 ? 0 : p.back() * 10) + (s[j] - '0');
      }
      ++j;
    }
    if (j >= s.size()) {
      ADD_FAILURE() << "cut sequence";
      return j;
    }
    const char f = s[j];
    const auto arg = [&](std::size_t k, int d) { return k < p.size() && p[k] >= 0 ? p[k] : d; };
    if (priv) {
      const int mode = arg(0, 0);
      if (mode == 25) cursor_shown_ = f == 'h';
      else if (mode == 2026) sync_ += f == 'h' ? 1 : -1;
      else if (mode != 7) ADD_FAILURE() << "mode " << mode;
    } else if (f == 'H') {
      row_ = arg(0, 1), col_ = arg(1, 1);
    } else if (f == 'A') {
      row_ = std::max(1, row_ - arg(0, 1));
    } else if (f == 'B') {
      row_ = std::min(25, row_ + arg(0, 1));
    } else if (f == 'C') {
      col_ = std::min(80, col_ + arg(0, 1));
    } else if (f == 'D') {
      col_ = std::max(1, col_ - arg(0, 1));
    } else if (f == 'J' && arg(0, 0) == 2) {
      for (Cell& c : cells_) c = Cell{" ", -1, -1, false};
    } else if (f == 'r') {
      top_ = arg(0, 1), bottom_ = arg(1, 25), row_ = 1, col_ = 1;
    } else if (f == 'm') {
      for (std::size_t k = 0; k < p.size(); ++k) {
        const int v = arg(k, 0);
        if (v == 0) fg_ = bg_ = -1, blink_ = false;
        else if (v >= 30 && v <= 37) fg_ = PcOfAnsi(v - 30);
        else if (v >= 90 && v <= 97) fg_ = 8 + PcOfAnsi(v - 90);
        else if (v >= 40 && v <= 47) bg_ = PcOfAnsi(v - 40);
        else if (v == 5) blink_ = true;
        else if (v == 25) blink_ = false;
        else if ((v == 38 || v == 48) && arg(k + 1, 0) == 2) {
          const int c = PcOfRgb(arg(k + 2, 0), arg(k + 3, 0), arg(k + 4, 0));
          (v == 38 ? fg_ : bg_) = c;
          k += 4;
        } else {
          ADD_FAILURE() << "SGR " << v;
        }
      }
    } else {
      ADD_FAILURE() << "sequence ending " << f;
    }
    return j + 1;
  }

  std::array<Cell, 2000> cells_{};
  int row_ = 1, col_ = 1, top_ = 1, bottom_ = 25;
  int fg_ = -1, bg_ = -1;
  bool blink_ = false;
  bool cursor_shown_ = true;
  int sync_ = 0;
};

// Every code in every attribute, row by row.
Screen Varied() {
  Screen s;
  for (int i = 0; i < 2000; ++i) {
    const int fg = (i / 7) % 32, bg = (i / 5) % 8;
    s.SetColours(fg, bg);
    s.Move(i / 80 + 1, i % 80 + 1);
    s.Write(std::string(1, static_cast<char>((i * 37) % 256)));
  }
  s.Move(1, 1);
  return s;
}


TEST(Renderer, FirstPaintShowsTheMemoryExactlyInBothColourModes) {
  for (bool truecolor : {false, true}) {
    SCOPED_TRACE(truecolor ? "truecolor" : "16 colours");
    Renderer renderer(truecolor);
    Vt vt;
    const Screen s = Varied();
    const std::string frame = renderer.Frame(s);
    vt.Feed(frame);
    EXPECT_EQ(vt.Differences(s.memory()), 0);
    EXPECT_FALSE(vt.cursor_shown());
    EXPECT_EQ(vt.sync_depth(), 0);
    EXPECT_EQ(frame.rfind("\x1b[?2026h", 0), 0u);
    // Nothing changed since: nothing is sent.
    EXPECT_EQ(renderer.Frame(s), "");
  }
}

TEST(Renderer, FirstPaintCostsLittleMoreThanGlyphsColoursAndOneMovePerRow) {
  // Rows of text in a few colours, as a menu image has them.
  Screen s;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; col += 10) {
      s.SetColours((row + col) % 16, row % 8);
      s.Move(row, col);
      s.Write("\xdb\xb0 Item \xcd\xcd");
    }
  }
  std::size_t glyphs = 0;
  std::size_t colours = 0;
  int previous = -1;
  for (int i = 0; i < 2000; ++i) {
    const std::uint8_t attr = s.memory()[static_cast<std::size_t>(i) * 2 + 1];
    glyphs += GlyphUtf8(s.memory()[static_cast<std::size_t>(i) * 2]).size();
    if (attr != previous) {
      // ESC [ ... m with two-digit parameters for what changed.
      const bool fg = previous < 0 || (attr & 15) != (previous & 15);
      const bool bg = previous < 0 || ((attr >> 4) & 7) != ((previous >> 4) & 7);
      colours += 3 + (fg ? 2 : 0) + (bg ? 2 : 0) + (fg && bg ? 1 : 0);
      previous = attr;
    }
  }
  const std::size_t ideal = glyphs + colours + 25 * 2;
  Renderer renderer(false);
  const std::string frame = renderer.Frame(s);
  EXPECT_LE(static_cast<double>(frame.size()), 1.05 * static_cast<double>(ideal)) << frame.size() << " vs " << ideal;
  Vt vt;
  vt.Feed(frame);
  EXPECT_EQ(vt.Differences(s.memory()), 0);
}

TEST(Renderer, OneChangedCellIsOneMoveAndItsGlyph) {
  Screen s;
  Renderer renderer(false);
  Vt vt;
  vt.Feed(renderer.Frame(s));
  s.Move(10, 5);
  s.Write("\x01");
  std::string frame = renderer.Frame(s);
  vt.Feed(frame);
  EXPECT_EQ(frame, "\x1b[10;5H\xe2\x98\xba");
  // Another colour: one SGR with only what changed.
  s.SetColours(7, 1);
  s.Move(10, 6);
  s.Write("\r");
  frame = renderer.Frame(s);
  vt.Feed(frame);
  EXPECT_EQ(frame, "\x1b[44m\xe2\x99\xaa");
  s.SetColours(23, 1);  // blinking light grey on blue
  s.Write("\x1b");
  frame = renderer.Frame(s);
  vt.Feed(frame);
  EXPECT_EQ(frame, "\x1b[5m\xe2\x86\x90");
  s.SetColours(7, 0);
  s.Move(25, 80);
  s.Write("z");
  const std::string last = renderer.Frame(s);
  vt.Feed(last);
  EXPECT_NE(last.find("\x1b[25;80H"), std::string::npos);
  EXPECT_NE(last.find("25"), std::string::npos);
  EXPECT_EQ(vt.Differences(s.memory()), 0);
}

TEST(Renderer, ChangesAlongARowUseTheCheapestMoves) {
  Screen s;
  Renderer renderer(false);
  Vt vt;
  vt.Feed(renderer.Frame(s));
  s.Move(5, 10);
  s.Write("a");
  s.Move(5, 13);  // two unchanged blanks between: writing them is cheapest
  s.Write("b");
  s.Move(5, 40);
  s.Write("c");
  s.Move(6, 1);
  s.Write("d");
  const std::string frame = renderer.Frame(s);
  EXPECT_EQ(frame, "\x1b[5;10Ha  b\x1b[26Cc\n\rd");
  vt.Feed(frame);
  EXPECT_EQ(vt.Differences(s.memory()), 0);
}

TEST(Renderer, CursorIsShownOnlyWhenVisibleAndFollowsThePosition) {
  Screen s;
  Renderer renderer(false);
  Vt vt;
  vt.Feed(renderer.Frame(s));
  s.ShowCursor(true);
  s.Move(3, 7);
  std::string frame = renderer.Frame(s);
  vt.Feed(frame);
  EXPECT_TRUE(vt.cursor_shown());
  EXPECT_EQ(vt.row(), 3);
  EXPECT_EQ(vt.col(), 7);
  s.Write("x");  // the echo of a typed key moves the cursor on
  frame = renderer.Frame(s);
  vt.Feed(frame);
  EXPECT_EQ(vt.col(), 8);
  EXPECT_TRUE(vt.cursor_shown());
  EXPECT_EQ(vt.Differences(s.memory()), 0);
  s.ShowCursor(false);
  EXPECT_EQ(renderer.Frame(s), "\x1b[?25l");
}

TEST(Renderer, SmallFramesGoBareAndLargeOnesAsOneSynchronizedUpdate) {
  Screen s;
  Renderer renderer(false);
  Vt vt;
  vt.Feed(renderer.Frame(s));
  s.ShowCursor(true);
  s.Move(5, 5);
  vt.Feed(renderer.Frame(s));
  // The echo of a typed key is its glyph: the cursor moves on by itself.
  s.Write("a");
  const std::string echo = renderer.Frame(s);
  EXPECT_EQ(echo, "a");
  vt.Feed(echo);
  // A row in many colours is more than a short write: the cursor is hidden
  // while it is drawn, inside one synchronized update.
  for (int col = 1; col <= 80; ++col) {
    s.SetColours(col % 16, col % 8);
    s.Move(7, col);
    s.Write("#");
  }
  s.Move(5, 6);
  const std::string frame = renderer.Frame(s);
  EXPECT_GT(frame.size(), Renderer::kSmallFrame);
  EXPECT_EQ(frame.rfind("\x1b[?2026h\x1b[?25l", 0), 0u);
  EXPECT_EQ(frame.substr(frame.size() - 14), "\x1b[?25h\x1b[?2026l");
  vt.Feed(frame);
  EXPECT_EQ(vt.sync_depth(), 0);
  EXPECT_TRUE(vt.cursor_shown());
  EXPECT_EQ(vt.row(), 5);
  EXPECT_EQ(vt.col(), 6);
  EXPECT_EQ(vt.Differences(s.memory()), 0);
}

TEST(Renderer, ScrolledRowsUseTheTerminalsScrollAndEndEqual) {
  Screen s = Varied();
  Renderer renderer(false);
  Vt vt;
  const std::string full = renderer.Frame(s);
  vt.Feed(full);
  s.SetColours(7, 0);
  s.Move(24, 1);
  s.EndLine();
  s.Write("new line");
  s.EndLine();
  const std::string frame = renderer.Frame(s);
  EXPECT_NE(frame.find("\x1b[1;24r"), std::string::npos);
  EXPECT_LT(frame.size(), full.size() / 4);
  vt.Feed(frame);
  EXPECT_EQ(vt.Differences(s.memory()), 0);
}

TEST(Renderer, AfterALendOnlyWhatTheProgramWritesIsPaintedWithAbsoluteMoves) {
  Screen s = Varied();
  Renderer renderer(false);
  Vt vt;
  vt.Feed(renderer.Frame(s));
  // A child wrote over the top rows and left its own colours.
  vt.Feed("\x1b[1;1H\x1b[0mchild output\r\n$ ");
  renderer.Reclaimed(s);
  s.SetColours(7, 0);
  s.Move(25, 1);
  s.Write(" Press Return... ");
  const std::string frame = renderer.Frame(s);
  EXPECT_EQ(frame.rfind("\x1b[25H\x1b[0;", 0), 0u) << frame;
  vt.Feed(frame);
  EXPECT_EQ(vt.At(1, 1).glyph, "c");  // the child's text stays
  EXPECT_EQ(vt.Differences(s.memory()), 14);  // "child output" and "$ "
  // A full repaint after the terminal was disturbed restores everything.
  renderer.Invalidate();
  const std::string repaint = renderer.Frame(s);
  EXPECT_EQ(repaint.rfind("\x1b[?2026h\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  vt.Feed(repaint);
  EXPECT_EQ(vt.Differences(s.memory()), 0);
}

TEST(Renderer, AfterALendEveryCellWrittenIsSentAndTheChildsTextScrollsWithTheRows) {
  // The screen was cleared to light grey on black for the child, which is
  // what the program writes again afterwards: only the write tells.
  Screen s;
  s.SetColours(7, 0);
  s.Clear();
  Renderer renderer(false);
  Vt vt;
  vt.Feed(renderer.Frame(s));
  vt.Feed("\x1b[1;1Hchild line one\r\nchild line two\r\nechoed");
  renderer.Reclaimed(s);

  // The prompt on row 25, then its line end scrolls rows 1-24: the child's
  // lines move up with them, by the terminal's scroll, though repainting
  // would cost nothing here.
  s.Move(25, 1);
  s.SetColours(14, 4);
  s.Write(" Press Return... ");
  s.EndLine();
  std::string frame = renderer.Frame(s);
  vt.Feed(frame);
  EXPECT_NE(frame.find("\x1b[1;24r"), std::string::npos) << frame;
  EXPECT_EQ(vt.At(1, 1).glyph, "c");  // "child line two" is now on row 1
  EXPECT_EQ(vt.At(1, 7).glyph, "l");
  EXPECT_EQ(vt.At(1, 12).glyph, "t");
  EXPECT_EQ(vt.At(2, 1).glyph, "e");
  EXPECT_EQ(vt.At(25, 2).glyph, "P");

  // Blank light grey cells written over the child's text are sent, though
  // the screen memory held just that; cells not written keep the text.
  s.SetColours(7, 0);
  s.Move(1, 1);
  s.Write("     ");
  frame = renderer.Frame(s);
  vt.Feed(frame);
  for (int c = 1; c <= 5; ++c) {
    EXPECT_EQ(vt.At(1, c).glyph, " ") << c;
    EXPECT_EQ(vt.At(1, c).fg, 7);
    EXPECT_EQ(vt.At(1, c).bg, 0);
  }
  EXPECT_EQ(vt.At(1, 7).glyph, "l");

  // A full paint, as of the menu, leaves nothing of the child.
  for (int row = 1; row <= 25; ++row) {
    s.Move(row, 1);
    for (int col = 1; col <= 80; ++col) s.Write(" ");
  }
  vt.Feed(renderer.Frame(s));
  EXPECT_EQ(vt.Differences(s.memory()), 0);
  EXPECT_EQ(renderer.Frame(s), "");
}

}  // namespace
