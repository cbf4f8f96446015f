// The destination path field: a small framed panel in which the user
// confirms or edits the drive and directory an item is copied to.
#pragma once

#include <array>
#include <string_view>

#include "console/console.h"

namespace install {

// Characters a destination path may not hold, in the order they are tested:
// * ? + < > | / ; , the not sign (code 170), ` and the double quote.
extern const std::array<char, 12> ForbiddenPathChars;

// Shows `path` in a field centred in a 40-column panel whose top-left corner
// is at (row, column) and lets the user edit it with printable keys and
// Backspace. Every change is made in `path` itself. Returns a copy of the
// path once Return is pressed on a path that is not empty and holds no
// forbidden character; nothing else leaves the field.
console::Text EditPath(console::Text& path, int column, int row);

// -1 when `text` holds none of the ForbiddenPathChars, 0 otherwise.
int IsValidPath(std::string_view text);

}  // namespace install
