// The program's signal handling, in one place: one table of the signals it
// handles, installed and restored by the same loop, owned by one guard
// object. The handlers only record what happened and wake whoever sleeps
// (through a pipe); the work is done by the terminal in the main flow. The
// exceptions are the interrupt signals, which set the keyboard's break at
// once (so that a break during a paint takes effect at the next cell), and
// the crash signals, whose handler gives the terminal back before the
// program dies.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string_view>

#include "console/keyboard.h"

namespace console::posix {

class SignalRelay {
 public:
  // Installs the handlers; at most one relay exists at a time. Throws
  // Failure (with none of them left installed) when one cannot be.
  SignalRelay();
  // Puts back every disposition it found.
  ~SignalRelay();
  SignalRelay(const SignalRelay&) = delete;
  SignalRelay& operator=(const SignalRelay&) = delete;

  // Readable when a signal has come.
  int wake_fd() const;

  struct Events {
    int end = 0;             // SIGTERM or SIGHUP: the program is to end by it (stays)
    bool resized = false;    // SIGWINCH
    bool stopped = false;    // SIGTSTP: the terminal is to be given back and the program stopped
    bool continued = false;  // SIGCONT
  };
  // Whether a handler has run since the last Take (no system call).
  bool Woken() const;
  // The ending signal that has come, or 0; takes nothing.
  int EndPending() const;
  // What came since the last Take; the resize is left for later while
  // `keep_resize`.
  Events Take(bool keep_resize = false);

  // SIGINT and SIGQUIT set this keyboard's break (nullptr: none).
  void BreakInto(Keyboard* keyboard);

  // While a child has the terminal, the keyboard's signals (SIGINT,
  // SIGQUIT, SIGTSTP, SIGCONT) are the child's, and an end is passed on to
  // the child's process group once it is known. (Static: whoever starts the
  // child need not hold the relay; without one they change nothing.)
  static void Lend();
  static void Reclaim();
  static void SetChild(pid_t child);  // 0: none

  // What the crash handler does before the program dies: writes `text` to
  // `write_fd` (once: what does not fit at once is given up) and puts
  // `modes` back on `modes_fd`, while `in_force` (an empty `text` keeps the
  // one before).
  void SetCrashTerminal(int modes_fd, int write_fd, const termios& modes);
  void SetCrashRestore(std::string_view text, bool in_force);

  // Stops the job the program belongs to (its process group) by `signal`
  // (SIGTSTP or SIGTTOU, at their default action), as an editor suspends:
  // a shell with job control then sees the whole job stopped, also when
  // the program runs under a script of its own. Returns once continued,
  // or at once where nothing could ever continue the job (an orphaned
  // group: started without job control), for which the system discards
  // the stop.
  static void StopJob(int signal);
  // Ends the program by `signal`'s default action (once the terminal is
  // given back), so that its caller sees it ended by that signal.
  static void RaiseDefault(int signal);
  // In a child between fork and exec: every signal at its default and
  // unblocked. Async-signal-safe.
  static void ResetForChild();
};

}  // namespace console::posix
