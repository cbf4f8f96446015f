// Where the program's screen goes in the console, and how big the window
// must be, worked out from what the console says of its screen buffer
// (CONSOLE_SCREEN_BUFFER_INFO) and of the display (the largest window it
// can show, GetLargestConsoleWindowSize). Pure: the back-end reads the
// console, asks these, and does what they say.
//
// Rows and columns here are the buffer's, counted from 0; `top` is the
// buffer's row of the screen's row 1.
#pragma once

#include <optional>

#include "console/windows/system.h"

namespace console::windows {

inline int Width(const SMALL_RECT& r) { return r.Right - r.Left + 1; }
inline int Height(const SMALL_RECT& r) { return r.Bottom - r.Top + 1; }

// Whether the window shows 80 x 25 cells, and the display has room for
// them (a console may let its window grow past what its display can show,
// as Wine's on a terminal does). `largest` 0 x 0: the console does not say.
bool BigEnough(const CONSOLE_SCREEN_BUFFER_INFO& info, COORD largest);

// Whether the display can show 80 x 25 cells at all (`largest` 0 x 0: the
// console does not say, and it may).
bool RoomForScreen(COORD largest);

// The window's size the program makes: at least 80 x 25, and no smaller
// than it is.
COORD WindowSizeWanted(const CONSOLE_SCREEN_BUFFER_INFO& info);

// The buffer's size that holds a window of `window` cells: at least that,
// and no smaller than it is.
COORD BufferSizeFor(const CONSOLE_SCREEN_BUFFER_INFO& info, COORD window);

// A window of `size` cells, as near the window's place as the buffer
// allows.
SMALL_RECT WindowOfSize(const CONSOLE_SCREEN_BUFFER_INFO& info, COORD size);

// The user's window given back: the user's size, keeping the window's
// bottom row where it is now (the program's screen stays in view), within
// the user's buffer when it is given back too (`buffer_given_back`), else
// within the buffer as it is.
SMALL_RECT UsersWindow(const CONSOLE_SCREEN_BUFFER_INFO& users, const CONSOLE_SCREEN_BUFFER_INFO& now,
                       bool buffer_given_back);

// Where the screen goes when the program starts: from the row the next
// output would go to, with what the user had above it kept as scrollback.
struct Placement {
  // Line ends to write at the buffer's bottom row first, making room
  // below (0: none).
  int line_ends = 0;
  int top = 0;  // once they are written
};
Placement PlaceScreen(const CONSOLE_SCREEN_BUFFER_INFO& info);

// The screen's first row kept within the buffer.
int TopWithin(const CONSOLE_SCREEN_BUFFER_INFO& info, int top);

// Where the window goes, keeping its size, to start at the screen's first
// row (or as near as the buffer allows), from the buffer's left edge;
// nothing when it starts there already. A window of fewer rows than the
// screen (over a child's page, which shows at any size) ends at the
// screen's last row, where the prompt under a child's output is.
std::optional<SMALL_RECT> WindowShowingScreen(const CONSOLE_SCREEN_BUFFER_INFO& info, int top);

// Whether the buffer's size or the window's has changed since the console
// said `size` and `window`.
bool SizeChanged(const CONSOLE_SCREEN_BUFFER_INFO& info, COORD size, const SMALL_RECT& window);

// The screen's first row once a child has had the console: output below
// the screen's last row has scrolled the screen, as the PC's would have,
// so the screen follows the cursor down.
int TopAfterChild(const CONSOLE_SCREEN_BUFFER_INFO& info, int top);

// The screen's first row once the console has resized its buffer under a
// child's page (reflowing its text, the cursor kept with the text it is
// in): where the cursor, last put on the screen's row `cursor_row`, puts
// it now.
int TopOfCursor(const CONSOLE_SCREEN_BUFFER_INFO& info, int cursor_row);

// The buffer's cell of the screen's row 1-25 and column 1-80.
COORD BufferCell(int top, int row, int column);

}  // namespace console::windows
