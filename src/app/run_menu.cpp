#include "app/run_menu.h"

#include <new>

#include "app/menu_screen.h"
#include "info/start_screens.h"
#include "install/item.h"

namespace app {

using namespace console;

Text LastItemKey;

namespace {

void StartUp() {
  CellChar = {};
  CellFore = {};
  CellBack = {};
  install::DefaultPath = {};
  LastItemKey = "6";
  install::DefaultPath[1] = "c:\\tundra";
  install::DefaultPath[2] = "c:\\qv";
  install::DefaultPath[3] = "c:\\glyphs";
  install::DefaultPath[4] = "c:\\marlin";
  install::DefaultPath[5] = "c:\\bonus";
  install::DefaultPath[6] = "c:\\gratis";
  install::DefaultPath[7] = "c:\\";
  install::DefaultPath[8] = "c:\\";

  SetColours(7, 0);
  ClearScreen();
  info::ShowHowToUse();
  info::ShowOffers();
  SetColours(7, 0);
  ClearScreen();
  MoveCursor(10, 26);
  SetColours(14, 1);
  WriteText(" Torvanel menu v3.1 loading ");
  EndLine();
  LoadMenuScreen();
  DrawMenuScreen();
}

void MenuLoop() {
  for (;;) {
    while (!KeyWaiting()) {
    }
    // The latest key press, upper-cased.
    const Text TheKey = UpperCase(ReadKey());
    // Texts compare byte by byte as unsigned codes, a prefix being smaller,
    // which is std::string's order.
    if (TheKey > "0" && TheKey <= LastItemKey) {
      install::ShowItem(TheKey);
      DrawMenuScreen();
    }
    if (TheKey == "Q") return;
  }
}

}  // namespace

void RunMenu() {
  try {
    StartUp();
    MenuLoop();
    SetColours(7, 0);
    ClearScreen();
    EndProgram(0);
  } catch (const Failure& failure) {
    ReportFailure(failure);
  } catch (const std::bad_alloc&) {
    ReportFailure(Failure{"out of memory", {}});
  }
  ErrorScreen();
}

void ErrorScreen() {
  SetColours(7, 0);
  ClearScreen();
  WriteText("Sorry, an error has occured while running this program");
  EndLine();
  // A failure ends with status 1, so a caller can tell it from a normal end.
  EndProgram(1);
}

}  // namespace app
