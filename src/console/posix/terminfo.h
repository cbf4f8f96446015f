// The terminal's description, read from the system's terminfo library (the
// low-level part of ncurses, present wherever terminals are): the facts the
// console's choices are made from (console/terminal_description.h).
#pragma once

#include "console/terminal_description.h"

namespace console::posix {

// The description of the terminal type `term` (TERM). A type the system
// has no description of, or none given, is no error: `found` is false,
// and nothing is printed.
TerminalDescription ReadTerminalDescription(const char* term);

}  // namespace console::posix
