// The terminal back-end: the screen memory drawn in a POSIX terminal, the
// keyboard read from it in raw mode, the waits that sleep on it.
#pragma once

#include <memory>

#include "console/failure.h"
#include "console/port.h"

namespace console::posix {

class Terminal : public platform::Console {
 public:
  // Throws Failure saying why (and what to do) when standard input and
  // output are not a terminal of at least 80 x 25 that can place the
  // cursor.
  static void CheckUsable();

  // Takes the terminal: raw mode, auto-wrap off, cursor hidden, signal
  // handlers in place. Throws Failure when `in_fd` is no terminal.
  Terminal();
  // The same on other descriptors of a terminal (input, output).
  Terminal(int in_fd, int out_fd);
  ~Terminal() override;  // Close() if not yet done
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Gives the terminal back exactly as it was, the screen as the program
  // left it and the cursor at the output position (or, when the end came
  // while a child had the terminal, where the child left it). With
  // `cleared` (ProgramEnd::screen_cleared: the program ended on a page it
  // had just cleared), the screen is not drawn: the terminal is given back
  // erased in its own colours, the cursor at the top left.
  void Close(const Screen& screen, bool cleared = false) override;
  // After Close: what to tell the user when the terminal's modes could not
  // be put back (empty when they were).
  const Failure& restore_failure() const override;

  void Bind(Keyboard& keyboard) override;
  void Lend(const Screen& screen) override;
  void Reclaim(const Screen& screen) override;
  void ChildPageDone() override;

 private:
  void Close(const Screen* screen, bool cleared);  // nullptr: the screen is not known

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace console::posix
