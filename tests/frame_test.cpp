/*
 * Draws panels on a virtual console and compares the resulting screen memory, cell by cell, with
 * an expected frame worked out from a table of positions, sizes, colours and captions. A table
 * entry either runs the program function that owns the panel, and is judged on the screen at its
 * first wait for a key, or calls DrawFrame directly on a green screen. Both kinds go through the
 * same border and caption checks; only the direct ones are also checked for a blank interior, an
 * untouched surround and the final output position. A last test covers geometry that must be
 * refused.
 */
#include "install/frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "console/console.h"
#include "info/start_screens.h"
#include "install/item.h"
#include "install/path_field.h"
#include "test_support.h"

using namespace console;
using testing_support::LastScreen;
using testing_support::RowText;
using testing_support::RunProgram;

namespace {

// Codes of the single-line box characters in code page 437. All are above 127, so they are cast to
// char to compare equal with the characters RowText returns.
const char kTopLeft = static_cast<char>(218), kHorizontal = static_cast<char>(196),
           kTopRight = static_cast<char>(191), kVertical = static_cast<char>(179),
           kBottomLeft = static_cast<char>(192), kBottomRight = static_cast<char>(217);

// Where each panel lies, by the table of the program's panels; the four
// with a caller are drawn by running that caller (up to its first wait for
// a key), the others by DrawFrame itself on a green screen.
struct FrameCase {
  const char* name;
  // The width counts both side borders, but the height counts the rows below the top edge: row 1
  // with height 24 puts the bottom edge on row 25.
  int column, row, width, height, foreground, background;
  const char* caption;
  int caption_column;  // first column of the caption on the bottom edge
  std::function<void()> caller;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show a failing
// parameter by name instead of as raw bytes.
void PrintTo(const FrameCase& f, std::ostream* os) { *os << f.name; }

class FrameCallers : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameCallers, DrawsBorderInteriorAndCentredCaption) {
  const FrameCase& f = GetParam();
  testing_support::TempDir dir;
  testing_support::WriteFile("3.TXT", "A description\r\n");
  VirtualConsole vc;
  RunProgram(vc, [&] {
    if (f.caller) {
      f.caller();
      return;
    }
    SetColours(2, 2);  // green everywhere, to see what the panel covers
    ClearScreen();
    install::DrawFrame(f.column, f.row, f.width, f.height, f.foreground, f.background, f.caption);
  });
  Screen::Memory m = LastScreen().memory();
  // A caller goes on after its first wait, so its panel is taken from the screen saved at that
  // wait and not from the last screen.
  if (f.caller) {
    ASSERT_FALSE(vc.waits().empty());
    m = vc.waits().front();
  }
  const int last_column = f.column + f.width - 1;
  const int bottom = f.row + f.height;
  const std::string line(static_cast<size_t>(f.width - 2), kHorizontal);
  const std::uint8_t attribute = MakeAttribute(f.foreground, f.background);
  EXPECT_EQ(RowText(m, f.row, f.column, last_column), kTopLeft + line + kTopRight);
  std::string bottom_edge = kBottomLeft + line + kBottomRight;
  const std::string caption = f.caption;
  // Overwrites the edge in place, keeping its length. For the item panel the caption starts at
  // offset 26 - 1 = 25, from (80 - 29) / 2 rounded down.
  bottom_edge.replace(static_cast<size_t>(f.caption_column - f.column), caption.size(), caption);
  EXPECT_EQ(RowText(m, bottom, f.column, last_column), bottom_edge);
  for (int r = f.row; r <= bottom; ++r) {
    // The bottom corners come from bottom_edge because a caption as wide as the panel ("abcdef" in
    // width 6) replaces them both.
    EXPECT_EQ(RowText(m, r, f.column, f.column).front(), r == f.row    ? kTopLeft
                                                         : r == bottom ? bottom_edge.front()
                                                                       : kVertical);
    EXPECT_EQ(RowText(m, r, last_column, last_column).front(), r == f.row    ? kTopRight
                                                               : r == bottom ? bottom_edge.back()
                                                                             : kVertical);
    for (const int c : {f.column, last_column})
      EXPECT_EQ(console::AttrAt(m, r, c), attribute) << r << "," << c;
  }
  for (int c = f.column; c <= last_column; ++c) {
    EXPECT_EQ(console::AttrAt(m, f.row, c), attribute);
    EXPECT_EQ(console::AttrAt(m, bottom, c), attribute);
  }
  if (f.caller) return;  // the caller writes its own text inside

  const Screen& s = LastScreen();
  // With height 1 the bottom edge directly follows the top one, and this loop has no rows to
  // check.
  for (int r = f.row + 1; r < bottom; ++r) {
    EXPECT_EQ(RowText(s, r, f.column, last_column),
              kVertical + std::string(static_cast<size_t>(f.width - 2), ' ') + kVertical)
        << "row " << r;
  }
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const bool inside = r >= f.row && r <= bottom && c >= f.column && c <= last_column;
      // ASSERT stops at the first wrong cell; a wrongly placed panel would otherwise report
      // hundreds of them.
      ASSERT_EQ(s.AttrAt(r, c), inside ? attribute : MakeAttribute(2, 2)) << r << "," << c;
    }
  }
  // The output position is right after the caption.
  EXPECT_EQ(s.row(), bottom);
  EXPECT_EQ(s.column(), f.caption_column + static_cast<int>(caption.size()));
}

INSTANTIATE_TEST_SUITE_P(
    , FrameCallers,
    ::testing::Values(FrameCase{"item", 1, 1, 80, 24, 14, 4, " Extract from archive? (Y/N) ", 26,
                                [] { install::ShowItem("3"); }},
                      FrameCase{"how_to_use", 1, 1, 80, 24, 11, 1, " Press a key to continue... ", 27,
                                info::ShowHowToUse},
                      FrameCase{"offers", 11, 1, 58, 24, 14, 0, " P=Print subscription form / M=Menu ", 22,
                                info::ShowOffers},
                      FrameCase{"path", 20, 7, 40, 4, 14, 1, " Enter path or Return for default ", 23,
                                [] {
                                  Text path = "c:\\glyphs";
                                  install::EditPath(path, 20, 7);
                                }},
                      FrameCase{"height_1", 5, 5, 10, 1, 15, 0, "", 10, nullptr},
                      FrameCase{"width_2", 5, 5, 2, 3, 15, 0, "", 6, nullptr},
                      FrameCase{"caption_as_wide_as_the_panel", 3, 3, 6, 2, 15, 0, "abcdef", 3, nullptr},
                      FrameCase{"odd_leftover_goes_right", 1, 10, 10, 2, 15, 0, "abc", 4, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Frame, ImpossibleGeometryFails) {
  // The three fail for different reasons: width 1 has no room for two corners, a 22-character
  // caption does not fit in 4 columns, and 20 + 6 puts the bottom edge on row 26. The unary plus
  // turns each lambda into a plain function pointer, giving the list one element type.
  for (auto draw : {+[] { install::DrawFrame(1, 1, 1, 2, 7, 0, ""); },
                    +[] { install::DrawFrame(1, 1, 4, 2, 7, 0, "far too long a caption"); },
                    +[] { install::DrawFrame(1, 20, 10, 6, 7, 0, ""); }}) {
    VirtualConsole vc;
    EXPECT_TRUE(RunProgram(vc, draw).failed);
  }
}

}  // namespace
