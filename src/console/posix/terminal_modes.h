// The terminal's line discipline: the user's modes, read once when the
// program takes the terminal, and the program's own (raw: every byte as
// typed, no echo, no signals from keys, no output processing), computed
// once from them.
#pragma once

#include <termios.h>

namespace console::posix {

// tcsetattr(TCSANOW), retried when a signal interrupts it. False with errno
// set when the modes could not be set. Async-signal-safe.
bool SetModes(int fd, const termios& modes);

class TerminalModes {
 public:
  // Reads the user's modes of `fd`; throws Failure when it is no terminal.
  explicit TerminalModes(int fd);

  // The program's modes in force; false with errno set when they could not
  // be set.
  bool TakeOurs();
  // The user's modes in force; false with errno set when they could not be
  // put back (the caller tells the user, once the terminal is theirs).
  bool GiveUsersBack();
  bool ours_in_force() const { return ours_in_force_; }
  const termios& users() const { return users_; }

 private:
  int fd_;
  termios users_{};
  termios ours_{};
  bool ours_in_force_ = false;
};

}  // namespace console::posix
