/*
 * Works out rectangles and rows from a console's reported state, without calling the console. To
 * grow the window, WindowSizeWanted gives the size, BufferSizeFor a buffer to hold it, and
 * WindowOfSize the place. PlaceScreen picks the screen's first row, which WindowShowingScreen then
 * brings into view and BufferCell turns into cell positions. Window edges are inclusive, hence the
 * many additions and subtractions of 1.
 */
#include "console/windows/window_geometry.h"

#include <algorithm>

#include "console/screen.h"

namespace console::windows {

bool RoomForScreen(COORD largest) {
  return (largest.X == 0 && largest.Y == 0) || (largest.X >= Screen::kColumns && largest.Y >= Screen::kRows);
}

bool BigEnough(const CONSOLE_SCREEN_BUFFER_INFO& info, COORD largest) {
  return RoomForScreen(largest) && Width(info.srWindow) >= Screen::kColumns &&
         Height(info.srWindow) >= Screen::kRows && info.dwSize.X >= Screen::kColumns &&
         info.dwSize.Y >= Screen::kRows;
}

// Each dimension grows by itself: a window of 100 x 20 becomes 100 x 25.
COORD WindowSizeWanted(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return COORD{static_cast<SHORT>(std::max<int>(Width(info.srWindow), Screen::kColumns)),
               static_cast<SHORT>(std::max<int>(Height(info.srWindow), Screen::kRows))};
}

COORD BufferSizeFor(const CONSOLE_SCREEN_BUFFER_INFO& info, COORD window) {
  return COORD{std::max(info.dwSize.X, window.X), std::max(info.dwSize.Y, window.Y)};
}

SMALL_RECT WindowOfSize(const CONSOLE_SCREEN_BUFFER_INFO& info, COORD size) {
  SMALL_RECT window{};
  // The buffer in `info` must already hold `size`, or the window starts at 0 and runs past the
  // edge. With 300 rows, a window at row 280 made 25 high moves up to 275 and ends at 299.
  window.Left = static_cast<SHORT>(std::max(0, std::min<int>(info.srWindow.Left, info.dwSize.X - size.X)));
  window.Top = static_cast<SHORT>(std::max(0, std::min<int>(info.srWindow.Top, info.dwSize.Y - size.Y)));
  window.Right = static_cast<SHORT>(window.Left + size.X - 1);
  window.Bottom = static_cast<SHORT>(window.Top + size.Y - 1);
  return window;
}

SMALL_RECT UsersWindow(const CONSOLE_SCREEN_BUFFER_INFO& users, const CONSOLE_SCREEN_BUFFER_INFO& now,
                       bool buffer_given_back) {
  const int columns = Width(users.srWindow);
  const int rows = Height(users.srWindow);
  const int buffer_rows = buffer_given_back ? users.dwSize.Y : now.dwSize.Y;
  const int buffer_columns = buffer_given_back ? users.dwSize.X : now.dwSize.X;
  SMALL_RECT window{};
  window.Bottom = static_cast<SHORT>(std::min<int>(now.srWindow.Bottom, buffer_rows - 1));
  window.Top = static_cast<SHORT>(std::max(0, window.Bottom - rows + 1));
  // Computed again because Top may have been stopped at 0: 50 rows ending at row 39 would start at
  // -10, so they take rows 0 to 49 and keep the user's height.
  window.Bottom = static_cast<SHORT>(window.Top + rows - 1);
  window.Left = static_cast<SHORT>(std::max(0, std::min<int>(users.srWindow.Left, buffer_columns - columns)));
  window.Right = static_cast<SHORT>(window.Left + columns - 1);
  return window;
}

Placement PlaceScreen(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  Placement placement;
  // A cursor partway along a line means that row holds text, so the screen starts on the next one.
  int row = info.dwCursorPosition.X == 0 ? info.dwCursorPosition.Y : info.dwCursorPosition.Y + 1;
  // Rows are made by scrolling the buffer (as line ends at its bottom do)
  // when too few are left below.
  const int rows_needed = std::max<int>(Screen::kRows, Height(info.srWindow));
  // Room is made for the whole window, so that a tall one can also start at the screen's first
  // row. With 300 buffer rows, a window of 30 and row 290, 20 are missing: 20 line ends scroll the
  // text up and the row becomes 270.
  const int missing = row + rows_needed - info.dwSize.Y;
  if (missing > 0) {
    placement.line_ends = missing;
    row -= missing;
  }
  placement.top = TopWithin(info, row);
  return placement;
}

int TopWithin(const CONSOLE_SCREEN_BUFFER_INFO& info, int top) {
  return std::max(0, std::min<int>(top, info.dwSize.Y - Screen::kRows));
}

std::optional<SMALL_RECT> WindowShowingScreen(const CONSOLE_SCREEN_BUFFER_INFO& info, int top) {
  const int rows = Height(info.srWindow);
  // A window of 20 rows with the screen at row 100 starts at 105 and ends at 124, the screen's row
  // 25.
  if (rows < Screen::kRows) top += Screen::kRows - rows;
  if (info.srWindow.Top == top && info.srWindow.Left == 0) return std::nullopt;
  SMALL_RECT window = info.srWindow;
  window.Top = static_cast<SHORT>(std::max(0, std::min<int>(top, info.dwSize.Y - rows)));
  window.Bottom = static_cast<SHORT>(window.Top + rows - 1);
  // Right must be worked out while Left still holds the old edge: columns 10 to 89 become 0 to 79.
  window.Right = static_cast<SHORT>(window.Right - window.Left);
  window.Left = 0;
  return window;
}

// Compares sizes only, so a window that has merely scrolled does not count as changed.
bool SizeChanged(const CONSOLE_SCREEN_BUFFER_INFO& info, COORD size, const SMALL_RECT& window) {
  return info.dwSize.X != size.X || info.dwSize.Y != size.Y || Width(info.srWindow) != Width(window) ||
         Height(info.srWindow) != Height(window);
}

int TopAfterChild(const CONSOLE_SCREEN_BUFFER_INFO& info, int top) {
  // With top at 100 the last row is 124; a cursor on row 130 moves top to 106, which puts the
  // cursor on the screen's row 25.
  if (info.dwCursorPosition.Y > top + Screen::kRows - 1) top = info.dwCursorPosition.Y - (Screen::kRows - 1);
  return TopWithin(info, top);
}

int TopOfCursor(const CONSOLE_SCREEN_BUFFER_INFO& info, int cursor_row) {
  // `cursor_row` counts from 1: a cursor on buffer row 40 that was on screen row 25 puts the top
  // at 16. Unlike TopWithin, this sets no lower edge for the screen.
  return std::max(0, info.dwCursorPosition.Y - (cursor_row - 1));
}

COORD BufferCell(int top, int row, int column) {
  return COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(top + row - 1)};
}

}  // namespace console::windows
