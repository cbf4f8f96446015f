#include "app/menu_screen.h"

#include "console/console.h"
#include "console/dos_file.h"

namespace app {

using namespace console;

CellGrid CellChar;
CellGrid CellFore;
CellGrid CellBack;

namespace {

// A picture that is missing: the opening has made it empty, as on the PC.
// On Windows a menu started from inside its ZIP, without unpacking it,
// runs alone in a folder of its own, the disk's files left in the ZIP.
#ifdef _WIN32
constexpr char kMissing[] =
    "SCREEN.PIX: missing; an empty one was made in its place (a menu started from inside its ZIP finds "
    "none of the disk's files: unpack the ZIP first)";
#else
constexpr char kMissing[] = "SCREEN.PIX: missing; an empty one was made in its place";
#endif

// The image ends early, after `got` bytes; `missing`: there was no file,
// and the one read is the empty file made in its place.
[[noreturn]] void ShortImage(int got, bool missing) {
  if (missing) Fail(kMissing);
  Fail(got == 0 ? "SCREEN.PIX: empty, a menu picture needs 4,000 bytes"
                : "SCREEN.PIX: " + Count(got, "byte", "bytes") + ", a menu picture needs 4,000");
}

}  // namespace

void LoadMenuScreen() {
  // Opening a missing file makes it empty, as on the PC: what the failure
  // then says is that it was missing.
  const bool missing = !FindDosFile("SCREEN.PIX");
  OpenForBytes("SCREEN.PIX");
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const int read = CellOffset(r, c);
      const Text code = ReadBytes(1);
      if (code.empty()) ShortImage(read, missing);
      CellChar[c][r] = static_cast<std::uint8_t>(code[0]);
      const Text attribute = ReadBytes(1);
      if (attribute.empty()) ShortImage(read + 1, missing);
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
