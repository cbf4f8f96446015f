// The console's control events, in one place: the handler the system calls
// (in a thread of its own) for Ctrl+C, Ctrl+Break and the ends of the
// session only records what happened and wakes whoever sleeps (an event);
// the work is done by the console back-end in the main flow. The exception
// is Ctrl+Break, which sets the keyboard's break at once, as on the PC.
//
// - Ctrl+C is the key of code 3. With processed input off the console
//   gives it as a key; a console that still makes it a control event
//   (Wine's on a terminal) has it turned into that key here.
// - Ctrl+Break sets the break.
// - Closing the console window, logoff and shutdown end the program at
//   once: the handler holds the system's end back until the program has
//   given the console back, for a few seconds at most.
// While a child has the console, Ctrl+C and Ctrl+Break are the child's and
// the program ignores them.
#pragma once

#include "console/keyboard.h"
#include "console/windows/system.h"

namespace console::windows {

class ControlRelay {
 public:
  // Installs the handler; at most one relay exists at a time.
  ControlRelay();
  // Removes it, and lets go of a handler holding back the end.
  ~ControlRelay();
  ControlRelay(const ControlRelay&) = delete;
  ControlRelay& operator=(const ControlRelay&) = delete;

  // Signalled (and reset by the wait that sees it) when an event has come.
  HANDLE wake_event() const;

  struct Events {
    int end = 0;     // non-zero: the program is to end by this (EndCode of the event; stays)
    int ctrl_c = 0;  // Ctrl+C presses that came as control events
  };
  Events Take();

  // Ctrl+Break sets this keyboard's break (nullptr: none).
  void BreakInto(Keyboard* keyboard);

  // While a child has the console, Ctrl+C and Ctrl+Break are the child's.
  // (Static: whoever starts the child need not hold the relay.)
  static void Lend();
  static void Reclaim();

  // The console is the user's again: a handler holding back the end of the
  // process lets it go.
  static void GiveUp();

  // What `end` holds for a control event, and whether a value is one.
  static constexpr int EndCode(DWORD event) { return 0x100 | static_cast<int>(event); }

  // The handler itself, as the system calls it (tests call it directly).
  static BOOL WINAPI Handle(DWORD event);

  // How long the handler holds the end of the process back: the system
  // ends it anyway five seconds after a close.
  static constexpr DWORD kEndGrace = 4000;

  // Ends the process as an unhandled control event does, once the console
  // is given back.
  [[noreturn]] static void EndAsByControl();

  // What a crash puts back before the process dies (an unhandled
  // exception, an abort), while `in_force`: the user's modes, code pages
  // and cursor.
  struct ConsoleModes {
    HANDLE in = nullptr;
    HANDLE out = nullptr;
    DWORD in_mode = 0;
    DWORD out_mode = 0;
    UINT in_code_page = 0;
    UINT out_code_page = 0;
    CONSOLE_CURSOR_INFO cursor{};
  };
  void SetCrashRestore(const ConsoleModes& modes, bool in_force);
  // Puts `modes` back on the console.
  static void Restore(const ConsoleModes& modes);
};

}  // namespace console::windows
