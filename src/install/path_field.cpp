#include "install/path_field.h"

#include "install/frame.h"

namespace install {

using namespace console;

const std::array<char, 12> ForbiddenPathChars = {42, 63, 43, 60, 62, 124, 47, 59, 44, static_cast<char>(170),
                                                 96, 34};

namespace {
// The longest path the field lets the user type.
constexpr std::size_t kMaxPathLength = 35;
}  // namespace

Text EditPath(Text& path, int column, int row) {
  MoveCursor(1, 1);
  SetColours(14, 4);
  WriteText("             Enter the drive and directory to copy the program to:              ");
  DrawFrame(column, row, 40, 4, 14, 1, " Enter path or Return for default ");
  const int field_column = column + 2;
  const int field_row = row + 2;

  // The field is redrawn and the keyboard polled on every pass; a poll that
  // finds no key while the drawing is unchanged sleeps until a key comes.
  for (;;) {
    SetColours(14, 1);
    MoveCursor(field_row, field_column + 16 - static_cast<int>(path.size()) / 2);
    WriteText(" " + path);
    SetColours(30, 1);
    WriteText("_ ");

    const Key key = ReadKey();
    // Texts compare byte by byte as unsigned codes, a prefix being the
    // smaller: "" and every two-byte key (code 0 first) fail this test, as
    // do codes 127 to 255.
    if (key > CharText(31) && key < CharText(127) && path.size() < kMaxPathLength) {
      path += key;
    }
    if (key == CharText(8) && !path.empty()) path.pop_back();
    if (key == CharText(13) && !path.empty() && IsValidPath(path) != 0) break;
  }
  return path;
}

int IsValidPath(std::string_view text) {
  int result = -1;
  for (const char forbidden : ForbiddenPathChars) {
    if (text.find(forbidden) != std::string_view::npos) result = 0;
  }
  return result;
}

}  // namespace install
