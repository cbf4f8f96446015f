/*
 * Runs one menu choice from description to extraction: it shows the item's text file, asks Y or N,
 * lets the user edit the destination, then runs the command named by the key with that path. N
 * returns at once and leaves the panel on the screen.
 */
#include "install/item.h"

#include "install/frame.h"
#include "install/path_field.h"

namespace install {

using namespace console;

std::array<console::Text, 9> DefaultPath;

namespace {
// Rows of the panel that take description lines.
constexpr int kFirstTextRow = 2;
// 2 + 23 - 1 = 24, the last row inside the frame, whose bottom border is on row 25.
constexpr int kLastTextRow = kFirstTextRow + kDescriptionLines - 1;

// 1 to 6 for the keys "1" to "6"; any other key is a fault of the caller.
std::size_t ItemNumber(const Text& item_key) {
  if (item_key.size() != 1 || item_key[0] < '1' || item_key[0] > '8')
    Fail("no menu item has the key " + item_key);
  return static_cast<std::size_t>(item_key[0] - '0');
}
}  // namespace

void ShowItem(const Text& item_key) {
  // Checked first, so a bad key fails before a file is opened or the screen changes.
  const std::size_t item = ItemNumber(item_key);

  OpenForLines(item_key + ".TXT");
  DrawFrame(1, 1, 80, 24, 14, 4, " Extract from archive? (Y/N) ");
  SetColours(15, 4);
  int row = kFirstTextRow;
  do {
    const Text line = ReadFileLine();
    MoveCursor(row, 3);
    WriteText(std::string_view(line).substr(0, kDescriptionColumns));
    ++row;
  } while (!AtEndOfFile() && row <= kLastTextRow);
  CloseFiles();

  Text answer;
  do {
    while (!KeyWaiting()) {
    }
    answer = UpperCase(ReadKey());
  } while (answer != "Y" && answer != "N");
  if (answer == "N") return;

  SetColours(7, 0);
  ClearScreen();
  const Text destination = EditPath(DefaultPath[item], 20, 7);
  SetColours(7, 0);
  ClearScreen();
  RunCommand(item_key + " " + destination);
  MoveCursor(25, 1);
  SetColours(14, 4);
  // Holds the command's output on the screen until Return is pressed.
  ReadLine(" Press Return... ");
}

}  // namespace install
