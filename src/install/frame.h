#pragma once

#include <string_view>

namespace install {

// An opaque panel: a single-line border, an interior blanked with spaces and
// a caption centred on the bottom edge, all in one colour. It covers
// height + 1 rows, from row to row + height. Column comes before row.
void DrawFrame(int column, int row, int width, int height, int foreground, int background,
               std::string_view caption);

}  // namespace install
