// The control sequences the program sends a terminal, each named once.
// Only the common ANSI and DEC private ones that every terminal emulator
// of today understands; a terminal that does not know one ignores it.
#pragma once

namespace console::ansi {

// ---- Drawing ----
inline constexpr char kCsi[] = "\x1b[";    // introduces the sequences below
inline constexpr char kHome[] = "\x1b[H";  // cursor to row 1, column 1
// ED: every cell blank, in the default colours (or, where the terminal
// erases in the current background, in that background).
inline constexpr char kEraseScreen[] = "\x1b[2J";
// Where the terminal's description says so (bce, ech, el, ed, ich, dch);
// what they erase or insert takes the current background, or the default
// colours in a terminal without bce; none moves the cursor.
inline constexpr char kEraseToEndOfLine[] = "\x1b[K";  // EL: from the cursor to the end of the row
inline constexpr char kEraseCharacters = 'X';          // ECH (CSI n X): n cells from the cursor
inline constexpr char kInsertCharacters = '@';         // ICH (CSI n @): the rest of the row moves right
inline constexpr char kDeleteCharacters = 'P';         // DCH (CSI n P): the rest of the row moves left
inline constexpr char kPlainColours[] = "\x1b[0m";     // the terminal's own colours, no blink
inline constexpr char kHideCursor[] = "\x1b[?25l";
inline constexpr char kShowCursor[] = "\x1b[?25h";
inline constexpr char kBeginUpdate[] = "\x1b[?2026h";  // hold the display until kEndUpdate
inline constexpr char kEndUpdate[] = "\x1b[?2026l";
inline constexpr char kScrollRows1To24[] = "\x1b[1;24r";  // a scroll region of rows 1-24
inline constexpr char kWholeScrollRegion[] = "\x1b[r";    // also moves the cursor home
inline constexpr char kRow24[] = "\x1b[24H";
// The most parameters one SGR sequence carries: some terminals ignore
// those after the tenth, so a longer change of colours is sent as two.
inline constexpr int kMaxSgrParameters = 10;

// ---- Modes the program sets, each beside its undo ----
struct Mode {
  const char* set;
  const char* undo;
};
// Writing the last column does not wrap: the screen memory decides where
// the next character goes.
inline constexpr Mode kNoAutoWrap{"\x1b[?7l", "\x1b[?7h"};
inline constexpr Mode kNoCursor{kHideCursor, kShowCursor};

// ---- What another program may leave set, put back ----
// Leaving the alternate screen, if on, restores the normal one.
inline constexpr char kNormalScreen[] = "\x1b[?1049l";
inline constexpr char kNoOriginMode[] = "\x1b[?6l";  // also moves the cursor home
inline constexpr char kReplaceMode[] = "\x1b[4l";    // insert mode off
// G0 is ASCII, and G0 is in use (shift in).
inline constexpr char kAsciiCharacters[] = "\x1b(B\x0f";
// Off: application cursor keys, reverse video, the mouse reports (X10,
// normal, button, any motion, UTF-8, SGR, urxvt), focus reports, bracketed
// paste and a synchronized update left open.
inline constexpr char kPlainInputModes[] = "\x1b[?1;5;9;1000;1002;1003;1004;1005;1006;1015;2004;2026l";
inline constexpr char kNumericKeypad[] = "\x1b>";
// Off: left and right margins (turning them off also drops any margins
// set, so the whole width is written again).
inline constexpr char kNoSideMargins[] = "\x1b[?69l";
// Off: keyboard action mode (the keyboard locked) and line feed/new line
// mode (Return sent as CR LF).
inline constexpr char kPlainAnsiModes[] = "\x1b[2;20l";
// The window title (and icon name) saved on the terminal's title stack,
// and restored from it.
inline constexpr char kPushTitle[] = "\x1b[22;0t";
inline constexpr char kPopTitle[] = "\x1b[23;0t";
inline constexpr char kSaveCursor[] =
    "\x1b"
    "7";
inline constexpr char kRestoreCursor[] =
    "\x1b"
    "8";

}  // namespace console::ansi
