// console-dump: reads another program's console, for the end-to-end tests
// under Wine, whose drawing on a terminal cannot be trusted for colours.
//
//   console-dump [PROGRAM]
//   console-dump PROGRAM --size COLUMNS ROWS
//   console-dump PROGRAM --break
//   console-dump PROGRAM --window COLUMNS ROWS
//   console-dump PROGRAM --scroll ROWS
//   console-dump PROGRAM --buffer ROWS
//
// Attaches to the console of the running process whose executable is
// PROGRAM (torvanel-menu.exe unless given) and prints the 80 x 25 cells of
// its window with ReadConsoleOutputW, in UTF-8 on standard output:
//   line 1:       "window LEFT TOP RIGHT BOTTOM cursor X Y VISIBLE"
//   lines 2-26:   the 25 rows, 80 characters each, as the console holds them
//   lines 27-51:  the 25 rows' attributes, four hexadecimal digits a cell
// With --size, it gives the console's buffer and window that size instead
// (the window at the buffer's top left), as a user resizing the console
// window does: the program sees its buffer's size change. (Wine's console
// on a terminal does not follow the terminal's size.)
// With --break, it puts Ctrl+Break into the console's input, as the key
// event a console gives for it (Wine's on a terminal has no key for it).
// With --window, it gives the window alone that size, its bottom row kept
// and the buffer as it is, as a user making a console window smaller does
// (the console host keeps its buffer's rows). With --scroll, it moves the window ROWS rows down the buffer
// (up when negative), as the mouse wheel or the scroll bar of a console window does; with --buffer, it gives
// the buffer ROWS rows, the window kept, as a console window's scrollback has. Exit status 0, or 1 with a
// message on standard error. windows.h before the headers that need its types.
#include <windows.h>
//
#include <fcntl.h>
#include <io.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

int Fail(const char* what) {
  std::fprintf(stderr, "console-dump: %s (error %lu)\n", what, GetLastError());
  return 1;
}

// The process id of the first running process with this executable name.
DWORD FindProcess(const wchar_t* name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  return found;
}

void AppendUtf8(std::string& out, wchar_t c) {
  const unsigned u = c;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | u >> 6);
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | u >> 12);
    out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const wchar_t* program = argc > 1 ? argv[1] : L"torvanel-menu.exe";
  const DWORD pid = FindProcess(program);
  if (pid == 0) return Fail("the program is not running");
  FreeConsole();
  if (!AttachConsole(pid)) return Fail("cannot attach to the program's console");
  const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return Fail("cannot open the console's screen");
  CONSOLE_SCREEN_BUFFER_INFO info;
  CONSOLE_CURSOR_INFO cursor;
  if (!GetConsoleScreenBufferInfo(out, &info) || !GetConsoleCursorInfo(out, &cursor)) {
    return Fail("cannot read the console's state");
  }
  if (argc == 5 && std::wcscmp(argv[2], L"--size") == 0) {
    const COORD size{static_cast<SHORT>(std::wcstol(argv[3], nullptr, 10)),
                     static_cast<SHORT>(std::wcstol(argv[4], nullptr, 10))};
    const SMALL_RECT window{0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
    // The window must fit in the buffer at every step.
    const bool smaller = size.X <= info.dwSize.X && size.Y <= info.dwSize.Y;
    const bool done = smaller
                          ? SetConsoleWindowInfo(out, TRUE, &window) && SetConsoleScreenBufferSize(out, size)
                          : SetConsoleScreenBufferSize(out, size) && SetConsoleWindowInfo(out, TRUE, &window);
    return done ? 0 : Fail("cannot resize the console");
  }
  if (argc == 5 && std::wcscmp(argv[2], L"--window") == 0) {
    const int columns = std::wcstol(argv[3], nullptr, 10);
    const int rows = std::wcstol(argv[4], nullptr, 10);
    const int bottom = info.srWindow.Bottom;
    const SMALL_RECT window{0, static_cast<SHORT>(bottom - rows + 1), static_cast<SHORT>(columns - 1),
                            static_cast<SHORT>(bottom)};
    return SetConsoleWindowInfo(out, TRUE, &window) ? 0 : Fail("cannot size the console's window");
  }
  if (argc == 4 && std::wcscmp(argv[2], L"--scroll") == 0) {
    const SHORT rows = static_cast<SHORT>(std::wcstol(argv[3], nullptr, 10));
    const SMALL_RECT by{0, rows, 0, rows};
    return SetConsoleWindowInfo(out, FALSE, &by) ? 0 : Fail("cannot scroll the console's window");
  }
  if (argc == 4 && std::wcscmp(argv[2], L"--buffer") == 0) {
    const COORD size{info.dwSize.X, static_cast<SHORT>(std::wcstol(argv[3], nullptr, 10))};
    return SetConsoleScreenBufferSize(out, size) ? 0 : Fail("cannot size the console's buffer");
  }
  if (argc == 3 && std::wcscmp(argv[2], L"--break") == 0) {
    const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = VK_CANCEL;
    record.Event.KeyEvent.wVirtualScanCode = 0x46;
    record.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED | ENHANCED_KEY;
    DWORD written = 0;
    return in != INVALID_HANDLE_VALUE && WriteConsoleInputW(in, &record, 1, &written) && written == 1
               ? 0
               : Fail("cannot write to the console's input");
  }
  static CHAR_INFO cells[kRows * kColumns];
  SMALL_RECT region{info.srWindow.Left, info.srWindow.Top,
                    static_cast<SHORT>(info.srWindow.Left + kColumns - 1),
                    static_cast<SHORT>(info.srWindow.Top + kRows - 1)};
  if (!ReadConsoleOutputW(out, cells, COORD{kColumns, kRows}, COORD{0, 0}, &region)) {
    return Fail("cannot read the console's cells");
  }
  const int read_columns = region.Right - region.Left + 1;
  const int read_rows = region.Bottom - region.Top + 1;
  if (read_columns != kColumns || read_rows != kRows) {
    std::fprintf(stderr, "console-dump: read %d x %d cells, not 80 x 25\n", read_columns, read_rows);
    return 1;
  }

  std::string text;
  char line[128];
  std::snprintf(line, sizeof line, "window %d %d %d %d cursor %d %d %d\n", info.srWindow.Left,
                info.srWindow.Top, info.srWindow.Right, info.srWindow.Bottom, info.dwCursorPosition.X,
                info.dwCursorPosition.Y, cursor.bVisible ? 1 : 0);
  text += line;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column)
      AppendUtf8(text, cells[row * kColumns + column].Char.UnicodeChar);
    text += '\n';
  }
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      std::snprintf(line, sizeof line, "%04X", cells[row * kColumns + column].Attributes);
      text += line;
    }
    text += '\n';
  }
  // Standard output is a pipe or a file here: bytes, not the console.
  _setmode(_fileno(stdout), _O_BINARY);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
