// The terminal's line discipline: the user's modes, read once when the
// program takes the terminal, and the program's own (raw: every byte as
// typed, no echo, no signals from keys, no output processing), computed
// once from them.
#pragma once

#include <termios.h>

namespace console::posix {

class TerminalModes {
 public:
  // Reads the user's modes of `fd`; throws Failure when it is no terminal.
  explicit TerminalModes(int fd);

  void TakeOurs();       // the program's modes in force
  void GiveUsersBack();  // the user's modes in force
  bool ours_in_force() const { return ours_in_force_; }
  const termios& users() const { return users_; }

 private:
  int fd_;
  termios users_{};
  termios ours_{};
  bool ours_in_force_ = false;
};

}  // namespace console::posix
