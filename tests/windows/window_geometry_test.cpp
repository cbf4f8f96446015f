// Where the screen goes in the console and how big the window is made,
// from what the console says of its buffer: each function over a table of
// buffers as consoles have them (a fresh window, one scrolled down a long
// buffer, one too small, Wine's on a terminal).
#include "console/windows/window_geometry.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace console::windows;

// A buffer of `columns` x `rows` cells with a window at (left, top) of
// `width` x `height`, and the cursor at (x, y).
CONSOLE_SCREEN_BUFFER_INFO Buffer(int columns, int rows, int left, int top, int width, int height, int x = 0,
                                  int y = 0) {
  // Zeroing first leaves the fields this function doesn't set, such as the largest window size, at
  // 0, so a case can rest only on sizes, window and cursor.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  info.dwSize = COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
  // A console rectangle includes its right and bottom cells, hence the less one: a window of 120 x
  // 30 at (0, 500) becomes (0, 500)-(119, 529).
  info.srWindow = SMALL_RECT{static_cast<SHORT>(left), static_cast<SHORT>(top),
                             static_cast<SHORT>(left + width - 1), static_cast<SHORT>(top + height - 1)};
  info.dwCursorPosition = COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)};
  return info;
}

// SMALL_RECT is a plain Windows struct without an equality operator, so the four edges are
// compared by hand.
bool Same(const SMALL_RECT& a, const SMALL_RECT& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

::testing::AssertionResult IsRect(const SMALL_RECT& got, SMALL_RECT want) {
  // Returning an AssertionResult rather than a bool lets EXPECT_TRUE print both rectangles when
  // they differ.
  if (Same(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.Left << ", " << got.Top << ")-(" << got.Right << ", " << got.Bottom << "), want ("
         << want.Left << ", " << want.Top << ")-(" << want.Right << ", " << want.Bottom << ")";
}

TEST(WindowGeometry, BigEnoughNeedsTheWindowTheBufferAndTheDisplay) {
  struct Case {
    const char* what;
    CONSOLE_SCREEN_BUFFER_INFO info;
    // The largest window the display can show. In the last two cases the window itself is 80 x 25,
    // so this value alone makes the answer false.
    COORD largest;
    bool big_enough;
  };
  const Case cases[] = {
      {"80 x 25 exactly", Buffer(80, 25, 0, 0, 80, 25), {0, 0}, true},
      {"a window of 120 x 30 down a long buffer", Buffer(120, 9001, 0, 500, 120, 30), {200, 60}, true},
      {"a window one row short", Buffer(80, 300, 0, 0, 80, 24), {0, 0}, false},
      {"a window one column short", Buffer(80, 300, 0, 0, 79, 25), {0, 0}, false},
      {"a display that cannot show 25 rows", Buffer(80, 300, 0, 0, 80, 25), {160, 24}, false},
      {"a display that cannot show 80 columns", Buffer(80, 300, 0, 0, 80, 25), {79, 50}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BigEnough(c.info, c.largest), c.big_enough) << c.what;
  }
  // The console that does not say how large a window its display shows
  // may show one of 80 x 25.
  EXPECT_TRUE(RoomForScreen({0, 0}));
  EXPECT_TRUE(RoomForScreen({80, 25}));
  EXPECT_FALSE(RoomForScreen({80, 24}));
  // A width of 0 beside a real height is not taken as a console that says nothing: it is a display
  // too narrow.
  EXPECT_FALSE(RoomForScreen({0, 25}));
}

// Each dimension grows on its own and none shrinks: 100 x 20 asks for 100 x 25. The window keeps
// its corner unless it would leave the buffer: 25 rows from row 280 would end at 304, past the
// last row 299, so the top moves up to 275. In the same way 80 columns from column 30 of 100 start
// at 20.
TEST(WindowGeometry, AWindowTooSmallGrowsToEightyByTwentyFiveWithinItsBuffer) {
  struct Case {
    const char* what;
    CONSOLE_SCREEN_BUFFER_INFO info;
    COORD wanted;
    COORD buffer;
    SMALL_RECT window;  // in the buffer of that size
  };
  const Case cases[] = {
      {"both too small", Buffer(60, 20, 0, 0, 60, 20), {80, 25}, {80, 25}, {0, 0, 79, 24}},
      {"wide but short, down its buffer",
       Buffer(120, 300, 0, 280, 100, 20),
       {100, 25},
       {120, 300},
       {0, 275, 99, 299}},
      {"narrow, scrolled right", Buffer(100, 300, 30, 10, 60, 30), {80, 30}, {100, 300}, {20, 10, 99, 39}},
      {"large already", Buffer(80, 25, 0, 0, 80, 25), {80, 25}, {80, 25}, {0, 0, 79, 24}},
  };
  for (const Case& c : cases) {
    const COORD wanted = WindowSizeWanted(c.info);
    EXPECT_EQ(wanted.X, c.wanted.X) << c.what;
    EXPECT_EQ(wanted.Y, c.wanted.Y) << c.what;
    const COORD buffer = BufferSizeFor(c.info, wanted);
    EXPECT_EQ(buffer.X, c.buffer.X) << c.what;
    EXPECT_EQ(buffer.Y, c.buffer.Y) << c.what;
    // The window is worked out against the buffer as already enlarged, while srWindow stays the
    // old one. In the first case 80 x 25 would not fit the old 60 x 20 buffer.
    CONSOLE_SCREEN_BUFFER_INFO resized = c.info;
    resized.dwSize = buffer;
    EXPECT_TRUE(IsRect(WindowOfSize(resized, wanted), c.window)) << c.what;
  }
}

// The size and left edge come from the user's window, the bottom row from the present one. In the
// first case the present bottom is 100 + 25 - 1 = 124, so 20 rows begin at 105.
TEST(WindowGeometry, TheUsersWindowComesBackWithTheScreensBottomRowInView) {
  struct Case {
    const char* what;
    CONSOLE_SCREEN_BUFFER_INFO users;
    CONSOLE_SCREEN_BUFFER_INFO now;
    // When true, the result must fit the user's own buffer size, not the present one: bottom row
    // 24 does not exist in 20 rows, so the window ends at 19.
    bool buffer_given_back;
    SMALL_RECT window;
  };
  const Case cases[] = {
      {"the window alone was grown",
       Buffer(120, 300, 0, 100, 70, 20),
       Buffer(120, 300, 0, 100, 80, 25),
       false,
       {0, 105, 69, 124}},
      {"the buffer too: within the user's",
       Buffer(60, 20, 0, 0, 60, 20),
       Buffer(80, 25, 0, 0, 80, 25),
       true,
       {0, 0, 59, 19}},
      {"scrolled right: it stays right",
       Buffer(100, 300, 40, 0, 60, 20),
       Buffer(100, 300, 20, 0, 80, 25),
       false,
       {40, 5, 99, 24}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(IsRect(UsersWindow(c.users, c.now, c.buffer_given_back), c.window)) << c.what;
  }
}

TEST(WindowGeometry, TheScreenStartsWhereTheNextOutputWouldGo) {
  struct Case {
    const char* what;
    CONSOLE_SCREEN_BUFFER_INFO info;
    // How many rows the text must move up to make room. With the cursor at column 5 of row 290 the
    // screen would start at 291, but 25 rows fit a buffer of 300 only from 275: 291 - 275 = 16.
    int line_ends;
    // The screen's first row once those line ends are out. For the window of 40 rows it is 300 -
    // 40 = 260, not 275, so that the screen begins at the window's top; 280 - 260 gives the 20
    // line ends.
    int top;
  };
  const Case cases[] = {
      {"a fresh console, the cursor at the top", Buffer(80, 9001, 0, 0, 80, 25, 0, 0), 0, 0},
      {"after a prompt: the row below it", Buffer(80, 9001, 0, 0, 80, 25, 12, 3), 0, 4},
      {"at a line's start: that row", Buffer(80, 9001, 0, 0, 80, 25, 0, 3), 0, 3},
      {"near the bottom: rows made by line ends", Buffer(80, 300, 0, 275, 80, 25, 5, 290), 16, 275},
      {"a buffer of one screen", Buffer(80, 25, 0, 0, 80, 25, 7, 24), 25, 0},
      {"a window taller than the screen", Buffer(80, 300, 0, 250, 80, 40, 0, 280), 20, 260},
  };
  for (const Case& c : cases) {
    const Placement placement = PlaceScreen(c.info);
    EXPECT_EQ(placement.line_ends, c.line_ends) << c.what;
    EXPECT_EQ(placement.top, c.top) << c.what;
  }
}

TEST(WindowGeometry, TheWindowFollowsTheScreen) {
  struct Case {
    const char* what;
    CONSOLE_SCREEN_BUFFER_INFO info;
    int top;
    // No value means the window need not move. A window of 20 rows can't hold the screen, so it
    // shows the last ones: the screen at 40 ends at 64, and the window covers 45 to 64.
    std::optional<SMALL_RECT> window;
  };
  const Case cases[] = {
      {"there already", Buffer(80, 300, 0, 40, 80, 25), 40, std::nullopt},
      {"below it", Buffer(80, 300, 0, 0, 80, 25), 40, SMALL_RECT{0, 40, 79, 64}},
      {"scrolled right", Buffer(120, 300, 20, 40, 80, 25), 40, SMALL_RECT{0, 40, 79, 64}},
      {"as near as the buffer allows", Buffer(80, 300, 0, 0, 80, 30), 280, SMALL_RECT{0, 270, 79, 299}},
      {"fewer rows: to the screen's last", Buffer(80, 300, 0, 0, 60, 20), 40, SMALL_RECT{0, 45, 59, 64}},
      {"fewer rows, there already", Buffer(80, 300, 0, 45, 60, 20), 40, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<SMALL_RECT> window = WindowShowingScreen(c.info, c.top);
    // This must stop the test on a mismatch, since the comparison below dereferences the expected
    // window whenever the function returned one.
    ASSERT_EQ(window.has_value(), c.window.has_value()) << c.what;
    if (window) {
      EXPECT_TRUE(IsRect(*window, *c.window)) << c.what;
    }
  }
}

TEST(WindowGeometry, TheScreenStaysInTheBufferAndFollowsAChildsOutputDown) {
  struct Case {
    const char* what;
    CONSOLE_SCREEN_BUFFER_INFO info;
    int top;
    // The top limited to where 25 rows still fit: in a buffer cut to 50 rows, 40 becomes 25.
    int within;
    // The top moves down just enough to make the cursor's row the screen's last: a cursor at row
    // 40 gives 40 - 24 = 16. A cursor already within rows 10 to 34 leaves it at 10.
    int after_child;
  };
  const Case cases[] = {
      {"the cursor on the screen", Buffer(80, 300, 0, 10, 80, 25, 0, 30), 10, 10, 10},
      {"the cursor below its last row", Buffer(80, 300, 0, 10, 80, 25, 0, 40), 10, 10, 16},
      {"a buffer made shorter", Buffer(80, 50, 0, 0, 80, 25, 0, 49), 40, 25, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TopWithin(c.info, c.top), c.within) << c.what;
    EXPECT_EQ(TopAfterChild(c.info, c.top), c.after_child) << c.what;
  }
}

// A buffer resized under a child's page: the screen is where the cursor,
// kept with its text, says, never above the buffer.
TEST(WindowGeometry, OverAChildsPageTheScreenFollowsTheCursor) {
  // The second argument is the cursor's row on the screen, counted from 1: buffer row 64 as screen
  // row 25 puts the top at 64 - 24 = 40. In the last call 19 - 24 is negative, and the top is held
  // at 0.
  EXPECT_EQ(TopOfCursor(Buffer(60, 300, 0, 0, 60, 20, 20, 64), 25), 40);
  EXPECT_EQ(TopOfCursor(Buffer(60, 300, 0, 0, 60, 20, 20, 30), 1), 30);
  EXPECT_EQ(TopOfCursor(Buffer(60, 20, 0, 0, 60, 20, 20, 19), 25), 0);
}

TEST(WindowGeometry, OnlyASizeThatChangedCounts) {
  const CONSOLE_SCREEN_BUFFER_INFO info = Buffer(80, 300, 0, 10, 80, 25);
  EXPECT_FALSE(SizeChanged(info, {80, 300}, SMALL_RECT{0, 10, 79, 34}));
  EXPECT_FALSE(SizeChanged(info, {80, 300}, SMALL_RECT{0, 50, 79, 74})) << "the window moved, not resized";
  EXPECT_TRUE(SizeChanged(info, {80, 301}, SMALL_RECT{0, 10, 79, 34}));
  // Right edge 80 instead of 79 makes the earlier window 81 columns wide; the next line's bottom
  // edge of 33 makes it 24 rows high.
  EXPECT_TRUE(SizeChanged(info, {80, 300}, SMALL_RECT{0, 10, 80, 34}));
  EXPECT_TRUE(SizeChanged(info, {80, 300}, SMALL_RECT{0, 10, 79, 33}));

  // Screen rows and columns count from 1, buffer cells from 0: with the screen's top at 40, row 25
  // is 40 + 24 = 64 and column 80 is 79.
  const COORD cell = BufferCell(40, 25, 80);
  EXPECT_EQ(cell.X, 79);
  EXPECT_EQ(cell.Y, 64);
}

}  // namespace
