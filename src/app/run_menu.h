// The menu's screens keep the procedure names and the global tables the
// menu had when it was written for DOS: plain procedures (`RunMenu`,
// `ErrorScreen`, `LoadMenuScreen`, `ShowItem`, `EditPath`, `DrawFrame`, ...)
// sharing named tables (`CellChar`, `DefaultPath`, `InfoPosition`,
// `LastItemKey`, ...) rather than classes that hold their state. That is
// deliberate: kept in this shape, the program reads like a description of
// what it does, each step a procedure under the step's own name and each
// piece of shared state one table that every screen names alike. New
// screen code keeps it.
#pragma once

#include "console/console.h"

namespace app {

// The highest key that selects a menu item, compared as a text.
extern console::Text LastItemKey;

// The program: start-up screens, the menu and its loop. Never returns: it
// ends by throwing console::ProgramEnd (after Q, the error screen or
// Ctrl+Break).
[[noreturn]] void RunMenu();

// Clears the screen, says that an error has occurred and ends the program.
[[noreturn]] void ErrorScreen();

}  // namespace app
