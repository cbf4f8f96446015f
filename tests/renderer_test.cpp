#include "console/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "testkit/vt.h"

using console::DrawingForm;
using console::GlyphUtf8;
using console::Renderer;
using console::Screen;

namespace {

// The terminal as the program sets it up (auto-wrap off), read strictly:
// anything the renderer may not send fails the test, and so does anything
// its description does not list.
class Vt : public testkit::Vt {
 public:
  explicit Vt(testkit::Abilities abilities = {})
      : testkit::Vt([](const std::string& what) { ADD_FAILURE() << "the renderer sent " << what; },
                    abilities) {
    Feed("\x1b[?7l");
  }

  // Cells that differ from the memory.
  int Differences(const Screen::Memory& memory) const {
    return testkit::Differences(*this, memory, GlyphUtf8);
  }
};

// The drawing forms, each with the terminal that its description describes.
struct Form {
  const char* name;
  DrawingForm form;
  testkit::Abilities abilities;
};
// truecolor, erase, erases_in_background, insert_delete, blink_on_blanks;
// bce, erase, insert_delete, blink_on_blanks.
const Form kForms[] = {
    {"16 colours, cells only", {false, false, false, false, false}, {}},
    {"24-bit, cells only", {true, false, false, false, false}, {}},
    {"16 colours, erasing and shifting", {false, true, true, true, false}, {true, true, true, false}},
    {"24-bit, erasing and shifting", {true, true, true, true, false}, {true, true, true, false}},
    {"shifting in the default colours (no bce)",
     {false, false, false, true, false},
     {false, false, true, false}},
    {"blink as a bright background, erasing and shifting",
     {false, true, true, true, true},
     {true, true, true, true}},
};

// How many control sequences of each final byte the bytes hold.
std::map<char, int> Finals(const std::string& bytes) {
  std::map<char, int> finals;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;?", at + 2);
    if (end != std::string::npos) ++finals[bytes[end]];
  }
  return finals;
}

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

// Every attribute after every other: a de Bruijn sequence of the 256
// attributes taken two at a time (65,536 pairs), whose consecutive cells
// hold each ordered pair once.
std::vector<std::uint8_t> EveryAttributePair() {
  constexpr int k = 256;
  std::vector<std::uint8_t> sequence;
  std::array<int, 3> a{};
  // The standard construction from Lyndon words, for words of length 2.
  const auto db = [&](const auto& self, int t, int p) -> void {
    if (t > 2) {
      if (2 % p == 0)
        for (int j = 1; j <= p; ++j)
          sequence.push_back(static_cast<std::uint8_t>(a[static_cast<std::size_t>(j)]));
      return;
    }
    a[static_cast<std::size_t>(t)] = a[static_cast<std::size_t>(t - p)];
    self(self, t + 1, p);
    for (int j = a[static_cast<std::size_t>(t - p)] + 1; j < k; ++j) {
      a[static_cast<std::size_t>(t)] = j;
      self(self, t + 1, t);
    }
  };
  db(db, 1, 1);
  sequence.push_back(sequence.front());  // the cycle closed: the last pair too
  return sequence;
}

// Some terminals ignore the SGR parameters after the tenth. Every change of
// colours the renderer can send, from unknown colours and from every
// attribute to every other, in both colour forms, keeps to ten and shows
// the colours (the reading terminal drops the rest, as they do).
TEST(Renderer, NoColourChangeHasMoreThanTenParameters) {
  const std::vector<std::uint8_t> attributes = EveryAttributePair();
  ASSERT_EQ(attributes.size(), 256u * 256u + 1);
  for (bool truecolor : {false, true}) {
    SCOPED_TRACE(truecolor ? "truecolor" : "16 colours");
    std::size_t longest = 0;
    const auto check_sgr = [&](const std::string& bytes) {
      for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        const std::size_t end =
            bytes.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", at + 2);
        ASSERT_NE(end, std::string::npos);
        if (bytes[end] != 'm') continue;
        const std::size_t parameters =
            1 + static_cast<std::size_t>(std::count(bytes.begin() + at, bytes.begin() + end, ';'));
        longest = std::max(longest, parameters);
        EXPECT_LE(parameters, 10u) << testing::PrintToString(bytes.substr(at, end + 1 - at));
      }
    };
    Renderer renderer(truecolor);
    for (int attribute = 0; attribute < 256; ++attribute) {
      const std::string colours = renderer.ColoursOf(static_cast<std::uint8_t>(attribute));
      check_sgr(colours);
      Vt vt;
      vt.Feed(colours);
      const testkit::Cell pen = vt.pen();
      EXPECT_EQ(pen.fg, attribute & 15);
      EXPECT_EQ(pen.bg, (attribute >> 4) & 7);
      EXPECT_EQ(pen.blink, attribute >= 128);
    }
    // Screen after screen of the sequence, each painted from nothing, the
    // last cell of one again the first of the next.
    for (std::size_t from = 0; from + 1 < attributes.size(); from += Screen::kCells - 1) {
      Screen s;
      for (int i = 0; i < Screen::kCells && from + static_cast<std::size_t>(i) < attributes.size(); ++i) {
        const std::uint8_t attribute = attributes[from + static_cast<std::size_t>(i)];
        s.SetColours((attribute & 15) | ((attribute & 0x80) != 0 ? 16 : 0), (attribute >> 4) & 7);
        s.Move(i / Screen::kColumns + 1, i % Screen::kColumns + 1);
        s.Write(std::string(1, static_cast<char>('A' + i % 26)));
      }
      Renderer fresh(truecolor);
      Vt vt;
      const std::string frame = fresh.Frame(s);
      check_sgr(frame);
      vt.Feed(frame);
      EXPECT_EQ(vt.Differences(s.memory()), 0);
    }
    // Both forms have changes of the most parameters one sequence takes.
    EXPECT_EQ(longest, truecolor ? 10u : 4u);
  }
}

// The changes that need more than ten parameters, sent as two sequences.
TEST(Renderer, TwentyFourBitColoursAreSplitWhereTheyExceedTenParameters) {
  Renderer renderer(true);
  // Blinking yellow on blue: a reset, 5 and 5 parameters for the colours,
  // and the blink.
  EXPECT_EQ(renderer.ColoursOf(0x9E), "\x1b[0;38;2;255;255;85m\x1b[48;2;0;0;170;5m");
  EXPECT_EQ(renderer.ColoursOf(0x1E), "\x1b[0;38;2;255;255;85m\x1b[48;2;0;0;170m");
  Screen s;
  s.SetColours(14 + 16, 1);
  s.Write("x");
  s.SetColours(15, 4);
  s.Write("y");
  Vt vt;
  const std::string frame = renderer.Frame(s);
  vt.Feed(frame);
  EXPECT_EQ(vt.Differences(s.memory()), 0);
  // From blinking yellow on blue to white on red: the reset and both
  // colours are one byte shorter than both colours and "blink off".
  EXPECT_NE(frame.find("x\x1b[0;38;2;255;255;255m\x1b[48;2;170;0;0my"), std::string::npos)
      << testing::PrintToString(frame);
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
  EXPECT_LE(static_cast<double>(frame.size()), 1.05 * static_cast<double>(ideal))
      << frame.size() << " vs " << ideal;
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
  // The last cell: placed absolutely, and written without scrolling the
  // terminal (auto-wrap is off), so the rest of the picture stays.
  EXPECT_NE(last.find("\x1b[25;80H"), std::string::npos);
  EXPECT_EQ(last.find('\n'), std::string::npos);
  EXPECT_EQ(vt.At(25, 80).glyph, "z");
  EXPECT_EQ(vt.At(10, 5).glyph, "\xe2\x98\xba");
  EXPECT_EQ(vt.Differences(s.memory()), 0);
}

// A blank shows only its background: the foreground and the blink in
// force stay for blanks, and a blank with another foreground is no
// change; but where blink shows as a bright background, a blank's blink
// counts, and under the cursor shown, where many terminals draw the cursor
// in the cell's colours, the foreground does.
TEST(Renderer, BlanksNeedOnlyTheirBackground) {
  Screen s;
  s.SetColours(14, 1);
  s.Move(3, 1);
  s.Write("ab");
  s.SetColours(11 + 16, 1);  // blinking light cyan blanks
  s.Write("   ");
  s.SetColours(14, 1);
  s.Write("cd");
  const auto row_3 = [](const std::string& frame) { return frame.substr(frame.find("ab")); };
  {
    Renderer renderer(false);
    Vt vt;
    const std::string frame = renderer.Frame(s);
    vt.Feed(frame);
    EXPECT_EQ(vt.Differences(s.memory()), 0);
    EXPECT_EQ(row_3(frame).substr(0, 7), "ab   cd");
    // Blanks of another foreground over them are no change.
    s.SetColours(4, 1);
    s.Move(3, 3);
    s.Write("  ");
    EXPECT_EQ(renderer.Frame(s), "");
    // Under the cursor shown, the foreground counts.
    s.ShowCursor(true);
    s.Move(3, 3);
    const std::string cursor = renderer.Frame(s);
    vt.Feed(cursor);
    EXPECT_EQ(cursor, "\x1b[3;3H\x1b[31;44m \b\x1b[?25h");
    EXPECT_EQ(vt.Differences(s.memory()), 0);
  }
  {
    // In rxvt-unicode's 16 colours the blanks' blink shows.
    DrawingForm form;
    form.blink_on_blanks = true;
    Renderer renderer(form);
    testkit::Abilities bright;
    bright.blink_on_blanks = true;
    Vt vt(bright);
    s.ShowCursor(false);
    const std::string frame = renderer.Frame(s);
    vt.Feed(frame);
    EXPECT_EQ(vt.Differences(s.memory()), 0);
    EXPECT_EQ(row_3(frame).substr(0, 16), "ab  \x1b[5m \x1b[25mcd");
  }
}

// Where the terminal erases in the background in force (bce) and lists the
// erases: a page cleared is erased whole in its background, a row's blank
// tail with EL, a run of blanks with ECH, whichever costs fewest bytes.
// Each leaves the terminal exact, read by a terminal that erases as the
// description says; a terminal without bce is sent none of it.
TEST(Renderer, ErasesRunsOfBlanksWhereTheTerminalErasesInTheBackground) {
  const Form& erasing = kForms[2];
  Renderer renderer(erasing.form);
  Vt vt(erasing.abilities);
  Renderer cells_only(false);
  Vt plain;
  Screen s;
  s.SetColours(15, 1);
  s.Clear();
  s.Move(5, 10);
  s.Write("Torvanel");
  const auto frame = [&] {
    const std::string bytes = renderer.Frame(s);
    vt.Feed(bytes);
    EXPECT_EQ(vt.Differences(s.memory()), 0);
    const std::string others = cells_only.Frame(s);
    plain.Feed(others);
    EXPECT_EQ(plain.Differences(s.memory()), 0);
    EXPECT_TRUE(Finals(others).count('X') + Finals(others).count('K') == 0);
    return bytes;
  };
  EXPECT_EQ(frame(), "\x1b[0;97;44m\x1b[2J\x1b[5;10HTorvanel\x1b[?25l");
  // The rest of row 5 in red: erased to its end.
  s.SetColours(15, 4);
  s.Move(5, 20);
  s.Write(std::string(61, ' '));
  EXPECT_EQ(frame(), "  \x1b[41m\x1b[K");  // (two blue blanks written again: shorter than a move)
  // 30 blanks in red between two letters: erased, then passed over.
  s.Move(7, 10);
  s.Write("x" + std::string(30, ' ') + "y");
  EXPECT_EQ(frame(), "\x1b[7;10Hx\x1b[30X\x1b[30Cy");
}

// Where the description lists inserting and deleting characters, a centred
// text one character longer or shorter is shifted, not written again: the
// bytes a key costs do not grow with the text's length.
TEST(Renderer, ACentredTextCostsTheSameAtAnyLength) {
  for (const Form& form : {kForms[0], kForms[2], kForms[4]}) {
    SCOPED_TRACE(form.name);
    Renderer renderer(form.form);
    Vt vt(form.abilities);
    Screen s;
    s.SetColours(14, 1);
    s.Clear();
    vt.Feed(renderer.Frame(s));
    std::string path;
    // The most bytes of a key, for texts shorter than 20 and for longer.
    std::size_t shorter = 0, longer = 0;
    const auto draw = [&] {
      s.SetColours(14, 1);
      s.Move(12, 20 + 16 - static_cast<int>(path.size()) / 2);
      s.Write(" " + path);
      s.SetColours(30, 1);
      s.Write("_ ");
      const std::string bytes = renderer.Frame(s);
      vt.Feed(bytes);
      ASSERT_EQ(vt.Differences(s.memory()), 0) << path;
      std::size_t& most = path.size() < 20 ? shorter : longer;
      most = std::max(most, bytes.size());
    };
    for (int typed = 0; typed < 35; ++typed) {
      path += static_cast<char>('a' + typed % 26);
      draw();
    }
    for (int erased = 0; erased < 34; ++erased) {
      path.pop_back();
      draw();
    }
    if (form.form.insert_delete) {
      EXPECT_LE(longer, shorter);
      EXPECT_LE(longer, 24u);
    } else {
      EXPECT_GT(longer, shorter);  // the whole text again
    }
  }
}

// A child's text that the program has not written over stays: no erase of
// the whole screen, of a run or of a row's tail takes it, and no shift
// moves it.
TEST(Renderer, AChildsTextIsNeitherErasedNorShifted) {
  const Form& form = kForms[2];
  Screen s;
  s.SetColours(7, 0);
  s.Clear();
  Renderer renderer(form.form);
  Vt vt(form.abilities);
  vt.Feed(renderer.Frame(s));
  vt.Feed("\x1b[1;1Hchild output\x1b[3;41Hmore of it");
  renderer.Reclaimed(s);
  // Blanks written around it, and a centred text growing on its row.
  s.Move(3, 1);
  s.Write(std::string(30, ' '));
  std::string text = "abcdefghij";
  for (int i = 0; i < 6; ++i) {
    text += 'k';
    s.Move(1, 30 - static_cast<int>(text.size()) / 2);
    s.Write(" " + text + " ");
    s.Move(25, 1);
    s.Write(std::string(40, ' '));
    vt.Feed(renderer.Frame(s));
    EXPECT_EQ(vt.At(3, 41).glyph, "m");
    EXPECT_EQ(vt.At(3, 50).glyph, "t");
    EXPECT_EQ(vt.At(1, 1).glyph, "c");
  }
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
  EXPECT_EQ(vt.column(), 7);
  s.Write("x");  // the echo of a typed key moves the cursor on
  frame = renderer.Frame(s);
  vt.Feed(frame);
  EXPECT_EQ(vt.column(), 8);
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
  EXPECT_EQ(vt.column(), 6);
  EXPECT_EQ(vt.Differences(s.memory()), 0);
}

// A frame compares only the rows written since the last one. Whatever the
// program does between frames (writes anywhere in any colours, the same
// text again, clears, scrolls, the cursor shown and moved), each frame
// leaves the terminal showing the memory, and a frame with nothing new is
// empty.
// In every drawing form, erasing (which takes the background in force
// only where the terminal says so), shifting and blanks drawn by their
// background alone included; and with the centred text of a field growing
// and shrinking, as shifts redraw it.
TEST(Renderer, FramesOfRandomWorkLeaveTheTerminalShowingTheMemory) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % n);
    };
    Screen s = Varied();
    Renderer renderer(form.form);
    Vt vt(form.abilities);
    vt.Feed(renderer.Frame(s));
    std::string field = "c:\\";
    std::map<char, int> used;
    for (int frame = 0; frame < 400; ++frame) {
      for (int steps = 1 + next(6); steps > 0; --steps) {
        switch (next(13)) {
          case 12: {
            // A centred field one character longer or shorter.
            if (next(3) == 0 && field.size() > 1) {
              field.pop_back();
            } else if (field.size() < 60) {
              field += static_cast<char>('a' + next(26));
            }
            s.SetColours(14, 1);
            s.Move(1 + next(25), 40 - static_cast<int>(field.size()) / 2 - 1);
            s.Write(" " + field);
            s.SetColours(30, 1);
            s.Write("_ ");
            break;
          }
          case 0: s.Clear(); break;
          case 1: s.EndLine(); break;
          case 2: s.Move(24 + next(2), 75 + next(6)); break;  // writes from here scroll
          case 3: s.ShowCursor(next(2) == 0); break;
          case 4: s.SetColours(next(32), next(8)); break;
          case 5: {
            // The cell's own character and colours again.
            const int row = 1 + next(25), column = 1 + next(80);
            const std::uint8_t attribute = s.AttrAt(row, column);
            s.SetColours((attribute & 15) | (attribute >= 128 ? 16 : 0), (attribute >> 4) & 7);
            s.Move(row, column);
            s.Write(std::string(1, static_cast<char>(s.CharAt(row, column))));
            break;
          }
          default:
            s.Move(1 + next(25), 1 + next(80));
            s.Write(std::string(static_cast<std::size_t>(1 + next(12)), static_cast<char>(next(256))));
        }
      }
      const std::string bytes = renderer.Frame(s);
      for (const auto& [final, count] : Finals(bytes)) used[final] += count;
      vt.Feed(bytes);
      ASSERT_EQ(vt.Differences(s.memory()), 0) << "frame " << frame;
      if (s.cursor_visible()) {
        ASSERT_TRUE(vt.cursor_shown());
        ASSERT_EQ(vt.row(), s.row());
        ASSERT_EQ(vt.column(), s.column());
      }
      ASSERT_EQ(renderer.Frame(s), "");
    }
    // The work took each way the form allows.
    EXPECT_EQ(used['X'] + used['K'] > 0, form.form.erase);
    EXPECT_EQ(used['@'] > 0 && used['P'] > 0, form.form.insert_delete);
  }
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
  EXPECT_EQ(vt.At(1, 1).glyph, "c");          // the child's text stays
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
    EXPECT_EQ(vt.At(1, c).bg, 0);  // (a blank's foreground does not show)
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

// The terminal these tests read the renderer with takes nothing else: each
// of these, which a terminal would take or ignore, is reported.
TEST(Renderer, TheTerminalReadingItReportsAnythingElse) {
  const char* const kOutside[] = {
      "\x07",  // a control byte
      "\x1b"
      "7",                                     // an escape that is not a control sequence
      "\x1b[?1049h",                           // a mode the renderer does not use
      "\x1b[>c",                               // a query
      "\x1b[1:2H",                             // a parameter that is not a number
      "\x1b[K",                                // a sequence the renderer does not use
      "\x1b[J",                                // only the whole screen is cleared
      "\x1b[39m",                              // the terminal's default colours
      "\x1b[4m",                               // underline
      "\x1b[38;2;1;2;3m",                      // a colour outside the palette
      "\x1b[38;2m",                            // a colour cut short
      "\x1b[26;1H",                            // off the screen
      "\x1b[0;38;2;85;255;255;48;2;0;0;170m",  // more parameters than every terminal reads
      "\x1b[5;2",                              // a write ending inside a sequence
      "\xe2\x98",                              // or inside a glyph
      "\x80z",                                 // not UTF-8
  };
  for (const char* bytes : kOutside) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    int reports = 0;
    testkit::Vt vt([&](const std::string&) { ++reports; });
    vt.Feed(bytes);
    EXPECT_GE(reports, 1);
  }
  int reports = 0;
  testkit::Vt vt([&](const std::string&) { ++reports; });
  vt.Feed(
      "\x1b[?2026h\x1b[?25l\x1b[0;38;2;85;255;255;44;5mA\xe2\x98\xba\x1b[25;80H\x1b[2A\x1b[3C\x1b[D\x1b[B"
      "\r\n\b\x1b[1;24r\x1b[r\x1b[H\x1b[2J\x1b[?7l\x1b[?25h\x1b[?2026l");
  EXPECT_EQ(reports, 0);
}

}  // namespace
