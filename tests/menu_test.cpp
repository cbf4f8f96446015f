/*
 * Runs the menu on a virtual console with scripted keys and compares the screen it leaves with the
 * picture it was given. The tests write SCREEN.PIX into a temporary directory, queue keys, call
 * RunProgram and then read LastScreen, the screens kept at the waits, or the RunResult. A result
 * with script_ended set means the menu was still waiting when the keys ran out; ended means the
 * program finished. The app and install tables are globals that outlive a run, and two tests rely
 * on that.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/menu_screen.h"
#include "app/run_menu.h"
#include "console/console.h"
#include "install/item.h"
#include "test_support.h"

using namespace console;
using testing_support::LastScreen;
using testing_support::RowText;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// An image that uses every character code and every attribute.
std::string BusyImage(std::size_t size = 4000) {
  // Even offsets hold a character code, odd ones an attribute. The factor 7 is odd, so 256
  // successive cells take 256 different attributes: 3, 10, 17 and so on. The inner check keeps an
  // odd size exact.
  std::string image;
  for (std::size_t i = 0; image.size() < size; ++i) {
    image += static_cast<char>(i % 256);
    if (image.size() < size) image += static_cast<char>((i * 7 + 3) % 256);
  }
  return image;
}

std::string MemoryBytes(const Screen& s) { return std::string(s.memory().begin(), s.memory().end()); }

// Leaves the two start-up screens: any key, then M for the menu.
VirtualConsole& PastStartScreens(VirtualConsole& vc) { return vc.Pause().Keys(" M"); }

// Pictures of every size and kind, and what they end in: bad_files_test.cpp.

TEST(MenuImage, AttributesDecodeToColoursThatRepaintTheSameByte) {
  TempDir dir;
  // Attributes sit at odd offsets. The low four bits give the foreground, bit 7 adds 16 to it, and
  // bits 4 to 6 give the background: 0x8F becomes 15 + 16 = 31 on 0, and 0xF0 becomes 16 on 7.
  std::string image(4000, '\0');
  image[1] = 0x1E;  // (1,1)
  image[3] = static_cast<char>(0x8F);
  image[5] = static_cast<char>(0xF0);
  WriteFile("SCREEN.PIX", image);
  VirtualConsole vc;
  RunProgram(vc, app::LoadMenuScreen);
  // The tables are indexed column first, while AttrAt takes the row first.
  EXPECT_EQ(app::CellFore[1][1], 14);
  EXPECT_EQ(app::CellBack[1][1], 1);
  EXPECT_EQ(app::CellFore[2][1], 31);
  EXPECT_EQ(app::CellBack[2][1], 0);
  EXPECT_EQ(app::CellFore[3][1], 16);
  EXPECT_EQ(app::CellBack[3][1], 7);
  // Paints from the tables the first run filled, so the load must come before it.
  RunProgram(vc, app::DrawMenuScreen);
  EXPECT_EQ(LastScreen().AttrAt(1, 1), 0x1E);
  EXPECT_EQ(LastScreen().AttrAt(1, 2), 0x8F);
  EXPECT_EQ(LastScreen().AttrAt(1, 3), 0xF0);
}

TEST(MenuImage, FoundWhateverTheLetterCaseOnDisk) {
  TempDir dir;
  WriteFile("screen.pix", BusyImage());
  VirtualConsole vc;
  PastStartScreens(vc);
  EXPECT_TRUE(RunProgram(vc, app::RunMenu).script_ended);
  EXPECT_EQ(MemoryBytes(LastScreen()), BusyImage());
}

// Keys that the menu reads and drops: the picture stays and the loop waits on.
TEST(MenuLoop, OtherKeysDoNothing) {
  TempDir dir;
  WriteFile("SCREEN.PIX", BusyImage());
  VirtualConsole vc;
  PastStartScreens(vc).Keys("0789AZ :\r\x1b\b\t").Scan(59).Scan(72).Scan(80).Scan(133).Key("\xe0");
  const RunResult r = RunProgram(vc, app::RunMenu);
  EXPECT_TRUE(r.script_ended);
  // An empty queue shows that the menu took the keys and did not stop early.
  EXPECT_EQ(vc.keys_left(), 0u);
  EXPECT_EQ(MemoryBytes(LastScreen()), BusyImage());
}

TEST(MenuLoop, QOrQEndsWithAClearedScreen) {
  for (const char* quit : {"Q", "q"}) {
    TempDir dir;
    WriteFile("SCREEN.PIX", BusyImage());
    VirtualConsole vc;
    PastStartScreens(vc).Keys(quit);
    const RunResult r = RunProgram(vc, app::RunMenu);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.cleared);  // the display is given back empty
    const Screen& s = LastScreen();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(s, row), std::string(80, ' '));
    EXPECT_EQ(s.AttrAt(13, 40), 0x07);
    EXPECT_EQ(s.row(), 1);
    EXPECT_EQ(s.column(), 1);
  }
}

// Each item key shows that item's own description in the panel, and N
// brings back the menu exactly as first painted.
class ItemKey : public ::testing::TestWithParam<char> {};

TEST_P(ItemKey, ShowsItsOwnDescriptionAndThenRepaintsTheMenu) {
  const char item = GetParam();
  TempDir dir;
  WriteFile("SCREEN.PIX", BusyImage());
  for (char other = '1'; other <= '6'; ++other) {
    WriteFile(std::string(1, other) + ".TXT", std::string("Description of item ") + other + "\r\n");
  }
  VirtualConsole vc;
  PastStartScreens(vc).Pause().Key(std::string(1, item)).Pause().Keys("n").Pause();
  const RunResult r = RunProgram(vc, app::RunMenu);
  EXPECT_TRUE(r.script_ended);
  // The wait for Y or N: the panel with this item's description.
  bool panel_shown = false;
  for (const Screen::Memory& m : vc.waits()) {
    if (RowText(m, 25, 26, 54) != " Extract from archive? (Y/N) ") continue;
    panel_shown = true;
    EXPECT_EQ(RowText(m, 2, 3, 23), std::string("Description of item ") + item);
  }
  // Without this flag a run that did not reach the question would pass, as the loop would check
  // nothing.
  EXPECT_TRUE(panel_shown) << "key " << item << " showed no panel";
  EXPECT_EQ(MemoryBytes(LastScreen()), BusyImage());  // the repaint equals the first paint
}

INSTANTIATE_TEST_SUITE_P(, ItemKey, ::testing::Values('1', '2', '3', '4', '5', '6'),
                         [](const auto& info) { return std::string("Key") + info.param; });

TEST(MenuLoop, ABreakTakesEffectAtTheNextKeyAndLeavesTheScreen) {
  TempDir dir;
  WriteFile("SCREEN.PIX", BusyImage());
  VirtualConsole vc;
  // The 1 is the key at which the break takes effect; the last screen is still the menu, so it
  // opened no panel.
  PastStartScreens(vc).Pause().Break().Pause().Keys("1");
  const RunResult r = RunProgram(vc, app::RunMenu);
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.cleared);
  EXPECT_EQ(MemoryBytes(LastScreen()), BusyImage());
}

TEST(MenuLoop, EachRunStartsFromTheInitialDestinations) {
  TempDir dir;
  WriteFile("SCREEN.PIX", BusyImage());
  for (int run = 0; run < 2; ++run) {
    VirtualConsole vc;
    PastStartScreens(vc);
    RunProgram(vc, app::RunMenu);
    const char* expected[] = {"",          "c:\\tundra", "c:\\qv", "c:\\glyphs", "c:\\marlin",
                              "c:\\bonus", "c:\\gratis", "c:\\",   "c:\\"};
    for (int k = 0; k <= 8; ++k) EXPECT_EQ(install::DefaultPath[static_cast<size_t>(k)], expected[k]);
    // Spoils one entry, so the second round fails unless RunMenu sets the table again.
    install::DefaultPath[3] = "d:\\changed";
    EXPECT_EQ(app::LastItemKey, "6");
  }
}

}  // namespace
