// The console back-end on Windows: the screen memory drawn in the console
// of standard output with WriteConsoleOutputW, the keyboard read from the
// console of standard input with ReadConsoleInputW, the waits that sleep
// on the console's input and the program's events.
#pragma once

#include <memory>

#include "console/port.h"

namespace console::windows {

class ConsoleWindow : public platform::Console {
 public:
  // Takes the console: its window made at least 80 x 25 where the console
  // allows that (the user's scrollback kept above the program's screen),
  // code pages 437, raw key input, the cursor hidden, the control handler
  // in place. Throws Failure saying why (and what to do), with the console
  // as it was, when standard input and output are no console, or its
  // window is smaller than 80 x 25 and cannot be made so.
  ConsoleWindow();
  ~ConsoleWindow() override;  // Close() if not yet done
  ConsoleWindow(const ConsoleWindow&) = delete;
  ConsoleWindow& operator=(const ConsoleWindow&) = delete;

  // Gives the console back as it was (modes, code pages, cursor, the
  // buffer's and window's sizes), the screen as the program left it and
  // the cursor at the output position (or, when the end came while a child
  // had the console, where the child left it). The console has no colours
  // of its own to be cleared in: `cleared` changes nothing.
  void Close(const Screen& screen, bool cleared = false) override;

  void Bind(Keyboard& keyboard) override;
  void Lend(const Screen& screen) override;
  void Reclaim(const Screen& screen) override;
  void ChildPageDone() override;

 private:
  void Close(const Screen* screen);  // nullptr: the screen is not known

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace console::windows
