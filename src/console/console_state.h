// The console's state, shared by its parts. Not for use outside console/.
#pragma once

#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/dos_file.h"

namespace console {

struct State {
  Backend* backend = nullptr;
  Screen screen;
  Keyboard keyboard;

  // Set when a poll found no key; a later poll that finds none while the
  // screen is still at generation_at_empty is a busy poll and may sleep.
  bool polled_empty = false;
  std::uint64_t generation_at_empty = 0;

  std::unique_ptr<Printer> printer;
  bool printer_busy = false;  // bytes sent since the printer was last finished
  int printer_column = 0;

  DosFile file;

  Failure failure;  // what the end is to report
};

State& Current();

// Before an operation that may block or that has effects outside the
// screen: the printer is finished and the display brought up to date, and
// the next empty poll counts as fresh.
void Settle();

// Completes a print job in progress (throws Failure when the printer fails).
void EndPrintJob();

// While something outside keeps the program busy: attends to signals and
// input (see Backend::Attend); a Ctrl+Break then ends the program by the
// break rule, unless `defer_break`, when it is only left pending.
void Attend(bool defer_break = false);

// Whether the keyboard has room for input that waits.
bool KeyboardHasRoom();

}  // namespace console
