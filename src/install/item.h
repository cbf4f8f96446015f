#pragma once

#include <array>
#include <string>

#include "console/console.h"

namespace install {

// Default destination directory of each menu item, entries 1 to 8 (entry 0
// stays empty). The path field edits an entry in place, so a destination
// accepted once is offered again for the rest of the run.
extern std::array<console::Text, 9> DefaultPath;

// Shows the item's description and, on Y, extracts it. `item_key` is "1"
// to "6".
void ShowItem(const console::Text& item_key);

}  // namespace install
