#include "pix/show.h"

#include "console/console.h"
#include "console/program.h"
#include "pix/cli.h"

namespace pix {

namespace {

// Cell by cell, row by row, with the colours decoded as the menu decodes
// them: the blink bit becomes foreground + 16, the background keeps bits 4-6.
void PaintImage(const Image& image) {
  for (int r = 1; r <= console::Screen::kRows; ++r) {
    console::MoveCursor(r, 1);
    for (int c = 1; c <= console::Screen::kColumns; ++c) {
      const int a = console::AttrAt(image, r, c);
      console::SetColours(a % 16 + (a > 127 ? 16 : 0), (a / 16) & 7);
      console::WriteText(console::CharText(console::CharAt(image, r, c)));
    }
  }
}

}  // namespace

int ShowImage(const Image& image, const std::string& name) {
  return console::RunOnConsole("torvanel-pix", "cannot show " + name, [&image] {
    PaintImage(image);
    while (!console::KeyWaiting()) {
    }
    console::ReadKey();
    console::SetColours(7, 0);
    console::ClearScreen();
  });
}

}  // namespace pix
