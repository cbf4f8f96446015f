// The terminal back-end: the screen memory drawn in a POSIX terminal, the
// keyboard read from it in raw mode.
#pragma once

#include <string>

#include "console/backend.h"

namespace console {

class Terminal : public Backend {
 public:
  // Whether standard input and output are a terminal of at least 80 x 25;
  // when not, `problem` says why in a few words.
  static bool Usable(std::string* problem);

  // Takes the terminal: raw mode, auto-wrap off, cursor hidden, signal
  // handlers in place.
  Terminal();
  // The same on other descriptors of a terminal (input, output).
  Terminal(int in_fd, int out_fd);
  ~Terminal() override;  // Close() if not yet done
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Gives the terminal back exactly as it was, the screen as the program
  // left it and the cursor at the output position.
  void Close(const Screen& screen);

  void Flush(const Screen& screen) override;
  void Collect(Keyboard& keyboard) override;
  void Wait(Keyboard& keyboard, const Screen& screen) override;
  void Lend(const Screen& screen) override;
  void Reclaim(const Screen& screen) override;
  void ChildStarted(int pid) override;
  int ChildTerminal() const override;
  void Attend(Keyboard& keyboard) override;

 private:
  void Close(const Screen* screen);  // nullptr: the screen is not known

  struct Impl;
  Impl* impl_;
};

}  // namespace console
