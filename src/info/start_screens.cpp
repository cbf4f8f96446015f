#include "info/start_screens.h"

#include "console/console.h"
#include "info/info_text.h"
#include "info/order_form.h"
#include "install/frame.h"

namespace info {

using namespace console;

namespace {

// Writes a block one item per row from row 2, down to and including its
// EndOfBlock, which goes out as one space on row 24.
void WriteBlock(InfoBlock block, int text_column) {
  SeekInfoBlock(block);
  int row = 2;
  Text item;
  do {
    item = NextInfoItem();
    MoveCursor(row, text_column);
    WriteText(item);
    ++row;
  } while (item != EndOfBlock);
}

void WaitForKey() {
  while (!KeyWaiting()) {
  }
}

}  // namespace

void ShowHowToUse() {
  install::DrawFrame(1, 1, 80, 24, 11, 1, " Press a key to continue... ");
  SetColours(14, 1);
  WriteBlock(HowToUseBlock, 2);
  // Only a key pressed once the text is up ends the screen.
  while (KeyWaiting()) {
    ReadKey();
  }
  WaitForKey();
  ReadKey();
}

void ShowOffers() {
  SetColours(7, 0);
  ClearScreen();
  install::DrawFrame(11, 1, 58, 24, 14, 0, " P=Print subscription form / M=Menu ");
  SetColours(15, 0);
  WriteBlock(OffersBlock, 13);
  for (;;) {
    WaitForKey();
    // A function or cursor key is two characters and never equals a letter.
    const Text key = UpperCase(ReadKey());
    if (key == "P") PrintOrderForm();
    if (key == "P" || key == "M") return;
  }
}

}  // namespace info
