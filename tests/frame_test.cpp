#include "install/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "test_support.h"

using namespace console;
using testing_support::LastScreen;
using testing_support::RowText;
using testing_support::RunProgram;

namespace {

const char kTopLeft = static_cast<char>(218), kHorizontal = static_cast<char>(196),
           kTopRight = static_cast<char>(191), kVertical = static_cast<char>(179),
           kBottomLeft = static_cast<char>(192), kBottomRight = static_cast<char>(217);

struct FrameCase {
  const char* name;
  int column, row, width, height, foreground, background;
  const char* caption;
  int caption_column;  // first column of the caption on the bottom edge
};

class FrameCallers : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameCallers, DrawsBorderInteriorAndCentredCaption) {
  const FrameCase& f = GetParam();
  VirtualConsole vc;
  RunProgram(vc, [&] {
    SetColours(2, 2);  // green everywhere, to see what the panel covers
    ClearScreen();
    install::DrawFrame(f.column, f.row, f.width, f.height, f.foreground, f.background, f.caption);
  });
  const Screen& s = LastScreen();
  const int last_column = f.column + f.width - 1;
  const int bottom = f.row + f.height;
  const std::string line(static_cast<size_t>(f.width - 2), kHorizontal);
  EXPECT_EQ(RowText(s, f.row, f.column, last_column), kTopLeft + line + kTopRight);
  for (int r = f.row + 1; r < bottom; ++r) {
    EXPECT_EQ(RowText(s, r, f.column, last_column),
              kVertical + std::string(static_cast<size_t>(f.width - 2), ' ') + kVertical)
        << "row " << r;
  }
  std::string bottom_edge = kBottomLeft + line + kBottomRight;
  const std::string caption = f.caption;
  bottom_edge.replace(static_cast<size_t>(f.caption_column - f.column), caption.size(), caption);
  EXPECT_EQ(RowText(s, bottom, f.column, last_column), bottom_edge);

  const std::uint8_t attribute = MakeAttribute(f.foreground, f.background);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const bool inside = r >= f.row && r <= bottom && c >= f.column && c <= last_column;
      ASSERT_EQ(s.AttrAt(r, c), inside ? attribute : MakeAttribute(2, 2)) << r << "," << c;
    }
  }
  // The output position is right after the caption.
  EXPECT_EQ(s.row(), bottom);
  EXPECT_EQ(s.column(), f.caption_column + static_cast<int>(caption.size()));
}

INSTANTIATE_TEST_SUITE_P(
    , FrameCallers,
    ::testing::Values(FrameCase{"item", 1, 1, 80, 24, 14, 4, " Extract from archive? (Y/N) ", 26},
                      FrameCase{"how_to_use", 1, 1, 80, 24, 11, 1, " Press a key to continue... ", 27},
                      FrameCase{"offers", 11, 1, 58, 24, 14, 0, " P=Print subscription form / M=Menu ", 22},
                      FrameCase{"path", 20, 7, 40, 4, 14, 1, " Enter path or Return for default ", 23},
                      FrameCase{"height_1", 5, 5, 10, 1, 15, 0, "", 10},
                      FrameCase{"width_2", 5, 5, 2, 3, 15, 0, "", 6},
                      FrameCase{"caption_as_wide_as_the_panel", 3, 3, 6, 2, 15, 0, "abcdef", 3},
                      FrameCase{"odd_leftover_goes_right", 1, 10, 10, 2, 15, 0, "abc", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Frame, ImpossibleGeometryFails) {
  for (auto draw : {+[] { install::DrawFrame(1, 1, 1, 2, 7, 0, ""); },
                    +[] { install::DrawFrame(1, 1, 4, 2, 7, 0, "far too long a caption"); },
                    +[] { install::DrawFrame(1, 20, 10, 6, 7, 0, ""); }}) {
    VirtualConsole vc;
    EXPECT_TRUE(RunProgram(vc, draw).failed);
  }
}

}  // namespace
