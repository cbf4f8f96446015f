#include "app/menu_screen.h"

#include "console/console.h"

namespace app {

using namespace console;

CellGrid CellChar;
CellGrid CellFore;
CellGrid CellBack;

namespace {

// The image ends early, after `got` bytes.
[[noreturn]] void ShortImage(int got) {
  Fail(got == 0 ? "SCREEN.PIX: empty, a menu picture needs 4,000 bytes"
                : "SCREEN.PIX: " + Count(got, "byte", "bytes") + ", a menu picture needs 4,000");
}

}  // namespace

void LoadMenuScreen() {
  OpenForBytes("SCREEN.PIX");
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const int read = CellOffset(r, c);
      const Text code = ReadBytes(1);
      if (code.empty()) ShortImage(read);
      CellChar[c][r] = static_cast<std::uint8_t>(code[0]);
      const Text attribute = ReadBytes(1);
      if (attribute.empty()) ShortImage(read + 1);
      const int a = static_cast<std::uint8_t>(attribute[0]);
      CellFore[c][r] = static_cast<std::int16_t>(a % 16 + (a > 127 ? 16 : 0));
      CellBack[c][r] = static_cast<std::int16_t>((a / 16) & 7);
    }
  }
  CloseFiles();
}

void DrawMenuScreen() {
  for (int r = 1; r <= 25; ++r) {
    MoveCursor(r, 1);
    for (int c = 1; c <= 80; ++c) {
      SetColours(CellFore[c][r], CellBack[c][r]);
      WriteText(CharText(CellChar[c][r]));
    }
  }
}

}  // namespace app
