// What a program that shows the console calls, on Windows: its entry, its
// standard output as a console of cells, its run on the console of
// standard input and output, and its working directory.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/port.h"
#include "console/program.h"
#include "console/windows/cells.h"
#include "console/windows/display.h"
#include "console/windows/event_relay.h"
#include "console/windows/system.h"

namespace console {

using windows::UniqueHandle;

namespace {

// A console window made for this program alone (its only process is this
// one) closes when the program ends, as when it was started from Explorer:
// what it shows is kept until a key is pressed.
void HoldOwnWindow() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  DWORD processes[2];
  if (in == nullptr || in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode) ||
      GetConsoleProcessList(processes, 2) != 1) {
    return;
  }
  const UniqueHandle out(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!out) return;
  // Keys typed before the question do not close it; Ctrl+C is a key too.
  FlushConsoleInputBuffer(in);
  SetConsoleMode(in, mode & ~ENABLE_PROCESSED_INPUT);
  std::wstring text = L"Press a key to close this window.";
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(out.get(), &info) && info.dwCursorPosition.X != 0) text = L"\r\n" + text;
  DWORD written = 0;
  WriteConsoleW(out.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  for (;;) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!ReadConsoleInputW(in, &record, 1, &got) || got == 0) break;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
    const bool modifier = key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN ||
                          key == VK_RWIN || key == VK_CAPITAL || key == VK_NUMLOCK || key == VK_SCROLL;
    if (!modifier) break;
  }
  SetConsoleMode(in, mode);
}

}  // namespace

int RunProgram(int argc, wchar_t** argv, ProgramMain main) {
  // The program's text as it is written: no carriage return put before a
  // line feed.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = windows::Narrow(argv[i]);
    if (!options_end && arg == "/?") arg = "--help";
    options_end = options_end || arg == "--";
    args.push_back(std::move(arg));
  }
  const int status = main(args);
  if (status != 0) HoldOwnWindow();
  return status;
}

bool StandardOutputHoldsCells() { return windows::ConsoleOf(1) != nullptr; }

void PrintCells(const Screen::Memory& cells) {
  const HANDLE out = windows::ConsoleOf(1);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (out == nullptr || !GetConsoleScreenBufferInfo(out, &info)) {
    Fail(windows::SystemReason(GetLastError()));
  }
  if (info.dwSize.X < Screen::kColumns) {
    Fail("the console is " + std::to_string(info.dwSize.X) +
         " columns wide, and a screen image 80; widen the window, or redirect the output to a file");
  }
  std::fflush(stdout);
  // Room for the rows, made by line ends as text would make it (the
  // console scrolls at its bottom), from the start of a line.
  DWORD mode = 0;
  GetConsoleMode(out, &mode);
  SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT);
  std::wstring line_ends;
  for (int row = info.dwCursorPosition.X != 0 ? 0 : 1; row <= Screen::kRows; ++row) line_ends += L"\r\n";
  DWORD written = 0;
  const bool made =
      WriteConsoleW(out, line_ends.data(), static_cast<DWORD>(line_ends.size()), &written, nullptr);
  SetConsoleMode(out, mode);
  if (!made || !GetConsoleScreenBufferInfo(out, &info)) {
    Fail(windows::SystemReason(GetLastError()));
  }
  // The rows above the cursor; in a console of fewer rows, the first are
  // gone as they would have scrolled away.
  CHAR_INFO shown[Screen::kCells];
  for (int i = 0; i < Screen::kCells; ++i) {
    shown[i] = windows::ConsoleCell(cells[CellOffset(i)], cells[CellOffset(i) + 1], /*blink_off=*/false);
  }
  const int bottom = info.dwCursorPosition.Y - 1;
  const int top = std::max(0, bottom - Screen::kRows + 1);
  const int first = Screen::kRows - (bottom - top + 1);
  SMALL_RECT rect{0, static_cast<SHORT>(top), Screen::kColumns - 1, static_cast<SHORT>(bottom)};
  if (bottom >= 0 && !WriteConsoleOutputW(out, shown, COORD{Screen::kColumns, Screen::kRows},
                                          COORD{0, static_cast<SHORT>(first)}, &rect)) {
    Fail(windows::SystemReason(GetLastError()));
  }
  SetConsoleCursorPosition(out, COORD{0, info.dwCursorPosition.Y});
}

void ChangeDirectory(const std::string& dir) {
  if (!SetCurrentDirectoryW(windows::Widen(dir).c_str())) Fail(windows::SystemReason(GetLastError()));
}

}  // namespace console

namespace console::platform {

std::unique_ptr<Console> TakeConsole() { return std::make_unique<windows::ConsoleWindow>(); }

void EndBySignal(int /*signal*/) { windows::ControlRelay::EndAsByControl(); }

}  // namespace console::platform
