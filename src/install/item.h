#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "console/console.h"

namespace install {

// Default destination directory of each menu item, entries 1 to 8 (entry 0
// stays empty). The path field edits an entry in place, so a destination
// accepted once is offered again for the rest of the run.
extern std::array<console::Text, 9> DefaultPath;

// The panel shows the first kDescriptionLines lines of a description, each
// cut to its first kDescriptionColumns characters.
constexpr int kDescriptionLines = 23;
constexpr std::size_t kDescriptionColumns = 76;

// Shows the item's description and, on Y, extracts it. `item_key` is "1"
// to "6".
void ShowItem(const console::Text& item_key);

}  // namespace install
