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
