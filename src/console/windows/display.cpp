#include "console/windows/display.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "console/backend.h"
#include "console/failure.h"
#include "console/renderer.h"
#include "console/windows/attention.h"
#include "console/windows/cells.h"
#include "console/windows/event_relay.h"
#include "console/windows/key_events.h"
#include "console/windows/system.h"
#include "console/windows/window_geometry.h"

namespace console::windows {

namespace {

// The code page of the disk's text, in force while the program runs, so
// that the batch files it runs show their own text right.
constexpr UINT kCodePage = 437;

// The program's input mode: key events one by one, as typed (no line
// input, no echo, Ctrl+C a key), and the buffer's size changes; no mouse.
// Quick edit and insert mode stay as the user has them.
constexpr DWORD kInputMode = ENABLE_WINDOW_INPUT;

// The most input records read in one go, and reads in one call.
constexpr DWORD kRecordsAtOnce = 64;
constexpr int kMaxReadsAtOnce = 16;

// Whether the console's window shows 80 x 25 cells, and its display has
// room for them.
bool BigEnough(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return console::windows::BigEnough(info, GetLargestConsoleWindowSize(out));
}

std::string SizeText(int columns, int rows) { return std::to_string(columns) + " x " + std::to_string(rows); }

}  // namespace

struct ConsoleWindow::Impl final : Console::Hooks {
  HANDLE in = nullptr;
  HANDLE out = nullptr;
  ControlRelay::ConsoleModes users;  // as the program found them
  CONSOLE_SCREEN_BUFFER_INFO users_info{};
  bool buffer_sized = false;  // the buffer's size was changed
  bool window_sized = false;  // the window's size was changed

  std::optional<ControlRelay> relay;  // until closed
  Canvas canvas;
  int top = 0;        // the buffer's row of the screen's row 1
  COORD last_size{};  // the buffer's size when last looked at
  SMALL_RECT last_window{};
  bool closed = false;
  bool too_small = false;  // showing the notice instead of the screen
  bool lent = false;       // a child has the console
  // What a child wrote shows, until the user has answered on it
  // (Backend::ChildPageDone); `page_resized`: the size changed meanwhile.
  bool child_page = false;
  bool page_resized = false;
  int ctrl_c = 0;  // Ctrl+C presses that came as control events, not yet keys

  // The cursor as last set: -1 unknown.
  int cursor_shown = -1;
  int cursor_row = 0;
  int cursor_column = 0;

  BlinkTimer blink;
  const Screen* last_screen = nullptr;  // what the last flush showed
  std::uint64_t shown_generation = 0;   // the screen's generation it showed

  // ---- Taking and giving back ----

  void ReadUsers() {
    in = GetStdHandle(STD_INPUT_HANDLE);
    out = GetStdHandle(STD_OUTPUT_HANDLE);
    constexpr char kRunInWindow[] = "; run it in a console window, not redirected";
    users.in = in;
    users.out = out;
    if (in == nullptr || in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &users.in_mode)) {
      Fail(std::string("standard input is not a console") + kRunInWindow);
    }
    if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &users.out_mode) ||
        !GetConsoleScreenBufferInfo(out, &users_info)) {
      Fail(std::string("standard output is not a console") + kRunInWindow);
    }
    GetConsoleCursorInfo(out, &users.cursor);
    users.in_code_page = GetConsoleCP();
    users.out_code_page = GetConsoleOutputCP();
  }

  // Makes the window at least 80 x 25 where the console lets the program
  // size it (and the buffer with it), as far as the display allows.
  // Throws Failure, with the sizes given back, when it stays smaller.
  void MakeBigEnough() {
    CONSOLE_SCREEN_BUFFER_INFO info = users_info;
    if (BigEnough(out, info)) return;
    const COORD largest = GetLargestConsoleWindowSize(out);
    if (!RoomForScreen(largest)) {
      Fail("the console window can be at most " + SizeText(largest.X, largest.Y) +
           "; make it at least 80 x 25 (a larger window or a smaller font)");
    }
    const COORD wanted = WindowSizeWanted(info);
    const COORD size = BufferSizeFor(info, wanted);
    if (size.X != info.dwSize.X || size.Y != info.dwSize.Y) {
      buffer_sized = SetConsoleScreenBufferSize(out, size) != 0;
    }
    GetConsoleScreenBufferInfo(out, &info);
    const SMALL_RECT window = WindowOfSize(info, wanted);
    window_sized = SetConsoleWindowInfo(out, TRUE, &window) != 0;
    GetConsoleScreenBufferInfo(out, &info);
    if (BigEnough(out, info)) return;
    GiveSizesBack();
    Fail("the console window is " + SizeText(Width(users_info.srWindow), Height(users_info.srWindow)) +
         "; resize it to at least 80 x 25");
  }

  void GiveSizesBack() {
    if (!buffer_sized && !window_sized) return;
    CONSOLE_SCREEN_BUFFER_INFO now{};
    GetConsoleScreenBufferInfo(out, &now);
    const SMALL_RECT window = UsersWindow(users_info, now, buffer_sized);
    // The window shrinks first, so that the buffer may shrink around it.
    SetConsoleWindowInfo(out, TRUE, &window);
    if (buffer_sized) SetConsoleScreenBufferSize(out, users_info.dwSize);
    SetConsoleWindowInfo(out, TRUE, &window);
    buffer_sized = window_sized = false;
  }

  // Where the screen goes (PlaceScreen), the rows below it made by line
  // ends at the buffer's bottom; the window then starts at the screen's
  // first row.
  void Place() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    const Placement placement = PlaceScreen(info);
    if (placement.line_ends > 0) {
      SetConsoleMode(out, users.out_mode | ENABLE_PROCESSED_OUTPUT);
      SetConsoleCursorPosition(out, COORD{0, static_cast<SHORT>(info.dwSize.Y - 1)});
      const std::wstring line_ends(static_cast<std::size_t>(placement.line_ends), L'\n');
      DWORD written = 0;
      WriteConsoleW(out, line_ends.data(), static_cast<DWORD>(line_ends.size()), &written, nullptr);
      SetConsoleMode(out, users.out_mode);
    }
    top = placement.top;
    ShowScreenRows();
    GetConsoleScreenBufferInfo(out, &info);
    last_size = info.dwSize;
    last_window = info.srWindow;
  }

  // Moves the window, keeping its size, so that it starts at the screen's
  // first row (or as near as the buffer allows).
  void ShowScreenRows() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    if (const std::optional<SMALL_RECT> window = WindowShowingScreen(info, top)) {
      SetConsoleWindowInfo(out, TRUE, &*window);
    }
  }

  void TakeModes() {
    SetConsoleMode(in, kInputMode);
    SetConsoleMode(out, users.out_mode);
    SetConsoleCP(kCodePage);
    SetConsoleOutputCP(kCodePage);
    relay->SetCrashRestore(users, true);
  }

  void GiveModes() {
    relay->SetCrashRestore(users, false);
    ControlRelay::Restore(users);
  }

  // The end of the program, when the console cannot be read any more.
  [[noreturn]] void Gone() { throw ProgramEnd{0, ControlRelay::EndCode(CTRL_CLOSE_EVENT), {}}; }

  // ---- The cursor ----

  void SetCursor(bool shown, int row, int column) {
    if (shown) {
      if (cursor_shown != 1 || cursor_row != row || cursor_column != column) {
        SetConsoleCursorPosition(out, BufferCell(top, row, column));
      }
    }
    if (cursor_shown != (shown ? 1 : 0)) {
      CONSOLE_CURSOR_INFO cursor = users.cursor;
      if (cursor.dwSize == 0) cursor.dwSize = 25;
      cursor.bVisible = shown ? TRUE : FALSE;
      SetConsoleCursorInfo(out, &cursor);
    }
    cursor_shown = shown ? 1 : 0;
    cursor_row = row;
    cursor_column = column;
  }

  // ---- Blink ----

  // While the timer runs, the waits of a busy program wake for it too.
  void StartBlink() {
    if (blink.Start()) SetAttention({relay->wake_event(), in, blink.handle()});
  }

  void StopBlink() {
    if (blink.Stop() && relay) SetAttention({relay->wake_event(), in, nullptr});
  }

  // ---- Size ----

  // The window's and buffer's sizes may have changed: too small shows the
  // notice, large enough gets a full repaint. Over a child's page, the
  // console keeps or reflows what the child wrote, and nothing is drawn
  // until the user has answered on it: the program's writes (the prompt's
  // echo) follow the cursor, which the console keeps with the text it is
  // in.
  void CheckSize() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    const bool same = !SizeChanged(info, last_size, last_window);
    last_size = info.dwSize;
    last_window = info.srWindow;
    if (same) return;
    if (child_page) {
      page_resized = true;
      if (cursor_shown == 1) top = TopOfCursor(info, cursor_row);
      return;
    }
    Resized(info);
  }

  void Resized(const CONSOLE_SCREEN_BUFFER_INFO& info) {
    canvas.Invalidate();
    cursor_shown = -1;
    too_small = !BigEnough(out, info);
    if (too_small) {
      StopBlink();
      ShowNotice(info);
      return;
    }
    top = TopWithin(info, top);
    ShowScreenRows();
  }

  void ShowNotice(const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const SMALL_RECT& window = info.srWindow;
    DWORD done = 0;
    for (int row = window.Top; row <= window.Bottom; ++row) {
      const COORD at{window.Left, static_cast<SHORT>(row)};
      FillConsoleOutputCharacterW(out, L' ', static_cast<DWORD>(Width(window)), at, &done);
      FillConsoleOutputAttribute(out, 0x07, static_cast<DWORD>(Width(window)), at, &done);
    }
    std::wstring notice;
    for (const char c : TooSmallNotice("console window")) notice += static_cast<wchar_t>(c);
    notice.resize(std::min<std::size_t>(notice.size(), static_cast<std::size_t>(Width(window))));
    WriteConsoleOutputCharacterW(out, notice.data(), static_cast<DWORD>(notice.size()),
                                 COORD{window.Left, window.Top}, &done);
    SetCursor(false, 1, 1);
  }

  // ---- Events and input ----

  // The work of the control events that came since last time. (Input
  // never needs asking for again.)
  bool HandleEvents() override {
    const ControlRelay::Events events = relay->Take();
    if (events.end != 0) throw ProgramEnd{0, events.end, {}};
    ctrl_c += events.ctrl_c;
    // While lent the size is the child's business; it is looked at on the
    // way back.
    if (!lent) CheckSize();
    return false;
  }

  // A screen that has changed is brought into view, wherever the window
  // was scrolled to meanwhile (by the mouse wheel, the scroll bar): what
  // the program draws is seen.
  void Show(const Screen& screen) override {
    Paint(screen);
    if (too_small || screen.generation() == shown_generation) return;
    shown_generation = screen.generation();
    ShowScreenRows();
  }

  void Paint(const Screen& screen) {
    last_screen = &screen;
    if (too_small) return;
    const int scrolled = canvas.TakeScroll(screen);
    if (scrolled > 0) {
      const SMALL_RECT rows{0, static_cast<SHORT>(top + scrolled), Screen::kColumns - 1,
                            static_cast<SHORT>(top + Screen::kRows - 2)};
      CHAR_INFO fill{};
      fill.Char.UnicodeChar = L' ';
      fill.Attributes = 0x07;
      ScrollConsoleScreenBufferW(out, &rows, nullptr, COORD{0, static_cast<SHORT>(top)}, &fill);
    }
    const auto runs = canvas.Update(screen, blink.Off());
    for (const Canvas::Run& run : runs) {
      SMALL_RECT rect{static_cast<SHORT>(run.column), static_cast<SHORT>(top + run.row),
                      static_cast<SHORT>(run.column + run.length - 1), static_cast<SHORT>(top + run.row)};
      WriteConsoleOutputW(out, canvas.cells().data(), COORD{Screen::kColumns, Screen::kRows},
                          COORD{static_cast<SHORT>(run.column), static_cast<SHORT>(run.row)}, &rect);
    }
    SetCursor(screen.cursor_visible(), screen.row(), screen.column());
    if (canvas.Blinking()) {
      StartBlink();
    } else {
      StopBlink();
    }
  }

  void Deliver(const INPUT_RECORD& record, Keyboard& keyboard) {
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      CheckSize();
      return;
    }
    if (record.EventType != KEY_EVENT) return;
    const KeyPress press = TranslateKeyEvent(record.Event.KeyEvent);
    DeliverKey(keyboard, press.key, press.is_break, too_small,
               std::max<int>(1, record.Event.KeyEvent.wRepeatCount));
  }

  // Moves input that is there into the keyboard, reading the console only
  // while the keyboard has room for what is read: the console's input
  // buffer keeps the rest. It is read again only once half the keyboard is
  // free, so that under a stream of input each read brings many keys.
  void Pump(Keyboard& keyboard, bool /*readable*/) override {
    for (; ctrl_c > 0 && !keyboard.Full(); --ctrl_c) DeliverKey(keyboard, "\x03", false, too_small);
    for (int reads = 0; reads < kMaxReadsAtOnce && keyboard.Size() <= Keyboard::kCapacity / 2; ++reads) {
      DWORD waiting = 0;
      if (!GetNumberOfConsoleInputEvents(in, &waiting)) Gone();
      if (waiting == 0) return;
      INPUT_RECORD records[kRecordsAtOnce];
      const DWORD room = static_cast<DWORD>(Keyboard::kCapacity - keyboard.Size());
      const DWORD want = std::min({waiting, kRecordsAtOnce, room});
      DWORD got = 0;
      if (!ReadConsoleInputW(in, records, want, &got)) Gone();
      for (DWORD i = 0; i < got; ++i) Deliver(records[i], keyboard);
    }
  }

  bool SleepForInput(const Screen& screen) override {
    HANDLE handles[3] = {in, relay->wake_event(), blink.handle()};
    // The blink's next half is drawn here, and the wait goes on: the screen
    // is the same, so only its blinking cells change, and nothing else needs
    // looking at (a resize comes as input).
    while (WaitForMultipleObjects(blink.running() ? 3 : 2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 2) {
      Paint(screen);
    }
    return false;  // whatever woke it, the input is asked for as it stands
  }

  bool IsLent() const override { return lent; }

  // A blinking cell's next half is due meanwhile.
  void WhileBusy() override {
    if (!lent && blink.running() && last_screen != nullptr) Paint(*last_screen);
  }

  // Where the child left the cursor (TopAfterChild).
  void FollowChild() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    top = TopAfterChild(info, top);
  }
};

ConsoleWindow::ConsoleWindow() : impl_(std::make_unique<Impl>()) {
  Impl& w = *impl_;
  Drive(w);
  w.ReadUsers();
  w.MakeBigEnough();
  w.relay.emplace();
  w.TakeModes();
  w.Place();
  SetAttention({w.relay->wake_event(), w.in, nullptr});
  w.SetCursor(false, 1, 1);
}

ConsoleWindow::~ConsoleWindow() {
  if (!impl_->closed) Close(nullptr);
}

void ConsoleWindow::Close(const Screen& screen, bool /*cleared*/) { Close(&screen); }

void ConsoleWindow::Close(const Screen* screen) {
  Impl& w = *impl_;
  if (w.closed) return;
  w.closed = true;
  w.StopBlink();
  if (w.lent) {
    // The end came while a child had the console: the cursor stays where
    // it left it.
    ControlRelay::Reclaim();
  } else if (screen != nullptr) {
    // The screen as the program left it, the cursor at the output position.
    w.Paint(*screen);
    SetConsoleCursorPosition(w.out, BufferCell(w.top, screen->row(), screen->column()));
  }
  w.GiveModes();
  w.GiveSizesBack();
  SetAttention({});
  w.relay.reset();
}

void ConsoleWindow::Bind(Keyboard& keyboard) { impl_->relay->BreakInto(&keyboard); }

void ConsoleWindow::Lend(const Screen& screen) {
  Impl& w = *impl_;
  Flush(screen);
  w.StopBlink();
  w.SetCursor(true, screen.row(), screen.column());
  ControlRelay::Lend();
  w.lent = true;
  // The user's modes; the code pages stay the disk's.
  SetConsoleMode(w.in, w.users.in_mode);
}

void ConsoleWindow::Reclaim(const Screen& screen) {
  Impl& w = *impl_;
  w.TakeModes();
  ControlRelay::Reclaim();
  w.lent = false;
  w.FollowChild();
  w.canvas.Reclaimed(screen);
  w.cursor_shown = -1;
  w.SetCursor(false, screen.row(), screen.column());
  w.ShowScreenRows();
  // What the child wrote stays until the user has answered on it, at any
  // size: a resize while it ran, or the notice showing when it started,
  // is looked at then.
  w.child_page = true;
  w.page_resized = w.too_small;
  w.too_small = false;
  w.CheckSize();
}

void ConsoleWindow::ChildPageDone() {
  Impl& w = *impl_;
  if (!w.child_page) return;
  w.child_page = false;
  if (!std::exchange(w.page_resized, false)) return;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(w.out, &info)) return;
  w.last_size = info.dwSize;
  w.last_window = info.srWindow;
  w.Resized(info);
}

}  // namespace console::windows
