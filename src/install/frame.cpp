/*
 * Draws a filled box row by row, from the top border down, and writes the caption last, over the
 * finished bottom border. The colours it sets stay in force afterwards.
 */
#include "install/frame.h"

#include <string>

#include "console/console.h"

namespace install {

using namespace console;

void DrawFrame(int column, int row, int width, int height, int foreground, int background,
               std::string_view caption) {
  SetColours(foreground, background);
  // Must come before the subtractions below: a negative length cast to size_t would become
  // enormous.
  if (width < 2) Fail("a frame " + std::to_string(width) + " wide is too narrow");
  const std::string inner_line(static_cast<std::size_t>(width - 2), static_cast<char>(196));
  const std::string inner_blank(static_cast<std::size_t>(width - 2), ' ');
  const std::string side = CharText(179);

  MoveCursor(row, column);
  WriteText(CharText(218) + inner_line + CharText(191));
  for (int i = 1; i <= height - 1; ++i) {
    MoveCursor(row + i, column);
    WriteText(side + inner_blank + side);
  }
  MoveCursor(row + height, column);
  WriteText(CharText(192) + inner_line + CharText(217));
  // For width 80 and a caption of 29 characters, (80 - 29) / 2 = 25 columns are skipped.
  MoveCursor(row + height, column + (width - static_cast<int>(caption.size())) / 2);
  WriteText(caption);
}

}  // namespace install
