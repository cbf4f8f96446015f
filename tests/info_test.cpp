// The information text, the two start-up screens and the printed order form.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/run_menu.h"
#include "console/console.h"
#include "info/info_text.h"
#include "info/order_form.h"
#include "info/start_screens.h"
#include "test_support.h"
#include "testkit/sha256.h"

using namespace console;
using testing_support::CapturePrinter;
using testing_support::LastScreen;
using testing_support::RowText;
using testing_support::RunProgram;

namespace {

// The pound sign in code page 437, the same byte that is written \x9c or \234 in the literals
// below.
const char kPound = static_cast<char>(156);

// ---- Test printers ----

// Takes `good_sends` sends, then fails like a printer that has gone off line.
class FailingPrinter : public Printer {
 public:
  // The sink is shared with the test, so what was sent can still be read after the program and its
  // printer are done.
  FailingPrinter(std::shared_ptr<std::string> sink, int good_sends)
      : sink_(std::move(sink)), left_(good_sends) {}
  void Send(std::string_view bytes) override {
    // The count is tested before it drops: with good_sends 3, three sends find 3, 2 and 1 and
    // pass, and the fourth finds 0. It fails before the append, so no part of a failing send
    // reaches the sink.
    if (left_-- <= 0) Fail();
    sink_->append(bytes);
  }
  void Finish() override {}

 private:
  std::shared_ptr<std::string> sink_;
  int left_;
};

// ---- Information text ----

// Item lengths, item 1 first, and leading spaces of the items that have them.
constexpr int kItemLength[46] = {34, 50, 48, 49, 0,  0,  31, 50, 51, 49, 0,  0,  27, 52, 54, 52,
                                 52, 53, 54, 53, 54, 52, 1,  50, 0,  73, 76, 31, 0,  75, 56, 0,
                                 77, 77, 70, 0,  76, 74, 60, 0,  77, 77, 71, 75, 34, 1};

// A text of nothing but spaces counts in full, and an empty one gives 0.
int LeadingSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return static_cast<int>(first == std::string_view::npos ? text.size() : first);
}

TEST(InfoText, ItemsAreStoredAsListed) {
  ASSERT_EQ(info::InfoText.size(), 46u);
  for (int k = 1; k <= 46; ++k) {
    // Items are numbered from 1 here and in the tables, as InfoPosition counts them, while
    // InfoText is indexed from 0.
    const std::string_view item = info::InfoText[static_cast<std::size_t>(k - 1)];
    SCOPED_TRACE("item " + std::to_string(k));
    EXPECT_EQ(static_cast<int>(item.size()), kItemLength[k - 1]);
    // Only EndOfBlock ends in a space.
    if (!item.empty() && k != 23 && k != 46) {
      EXPECT_NE(item.back(), ' ');
    }
  }
  EXPECT_EQ(info::EndOfBlock, " ");
  // Each block is 23 items long with the end mark as its last, so the marks are items 23 and 46.
  EXPECT_EQ(info::InfoText[22], info::EndOfBlock);
  EXPECT_EQ(info::InfoText[45], info::EndOfBlock);

  const struct {
    int item;
    int spaces;
  } leading[] = {{1, 15}, {2, 2},   {3, 3},  {4, 3},  {7, 17}, {8, 1},  {9, 1},
                 {10, 4}, {13, 22}, {14, 1}, {15, 0}, {20, 1}, {22, 2}, {24, 27}};
  for (const auto& l : leading) {
    EXPECT_EQ(LeadingSpaces(info::InfoText[static_cast<std::size_t>(l.item - 1)]), l.spaces)
        << "item " << l.item;
  }
  // The pound signs are joined in as separate characters, which keeps the byte 156 out of the
  // surrounding literal.
  EXPECT_EQ(info::InfoText[7],
            std::string(" Save ") + kPound + kPound + kPound + "s by upgrading your FREE software on this");
  EXPECT_EQ(info::InfoText[23], "                           HOW DO I USE THIS DISK?");
}

TEST(InfoText, BlocksReadToTheirEndAndOnIntoTheNext) {
  for (const info::InfoBlock block : {info::OffersBlock, info::HowToUseBlock}) {
    info::SeekInfoBlock(block);
    std::vector<Text> items;
    // The limit of 50 only stops the loop if no end mark ever comes; the size check after it then
    // fails.
    do {
      items.push_back(info::NextInfoItem());
    } while (items.back() != info::EndOfBlock && items.size() < 50);
    ASSERT_EQ(items.size(), 23u) << "block " << block;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // A block's value is the number of its first item (1 or 24), so block - 1 is that item's
      // index in the table.
      EXPECT_EQ(items[i], info::InfoText[static_cast<std::size_t>(block - 1) + i]);
    }
  }
  // Empty items are empty texts and do not end the block.
  info::SeekInfoBlock(info::OffersBlock);
  // Skips items 1 to 4 to reach the empty items 5 and 6. After six reads the position is 7, the
  // number of the next item.
  for (int k = 1; k <= 4; ++k) info::NextInfoItem();
  EXPECT_EQ(info::NextInfoItem(), "");
  EXPECT_EQ(info::NextInfoItem(), "");
  EXPECT_EQ(info::InfoPosition, 7);

  // No seek after the first block's end: the how-to-use heading follows.
  info::SeekInfoBlock(info::OffersBlock);
  // The end mark itself is read before the loop stops, which leaves the position at 24, the first
  // item of the next block.
  while (info::NextInfoItem() != info::EndOfBlock) {
  }
  EXPECT_EQ(info::InfoPosition, 24);
  EXPECT_EQ(info::NextInfoItem(), "                           HOW DO I USE THIS DISK?");

  // A seek is absolute, whatever was read before.
  info::SeekInfoBlock(info::HowToUseBlock);
  // Reads the second block to its end: 24 + 23 = 47, one past the last item. The seek that follows
  // must work from there too.
  for (int k = 0; k < 23; ++k) info::NextInfoItem();
  EXPECT_EQ(info::InfoPosition, 47);
  info::SeekInfoBlock(info::OffersBlock);
  EXPECT_EQ(info::NextInfoItem(), "               SUBSCRIPTION OFFERS");
}

TEST(InfoText, ReadingPastTheLastItemFails) {
  info::SeekInfoBlock(info::HowToUseBlock);
  // Uses up items 24 to 46, so the next read is the first one with no item left to give.
  for (int k = 0; k < 23; ++k) info::NextInfoItem();
  EXPECT_THROW(info::NextInfoItem(), Failure);
  EXPECT_EQ(info::InfoPosition, 47);  // a failed read leaves the position alone
}

// ---- Start-up screens ----

struct Panel {
  int column;  // left edge
  int width;
  // Attributes hold the background in the high four bits and the foreground in the low four: 0x1B
  // is colour 11 on colour 1.
  std::uint8_t frame_attr;
  std::uint8_t text_attr;
  // Column of an item's first character, counting its own leading spaces. The offers panel leaves
  // column 12 blank between its border and the text at 13.
  int text_column;
  info::InfoBlock block;
  std::string caption;
};

const Panel kHowToUse{1, 80, 0x1B, 0x1E, 2, info::HowToUseBlock, " Press a key to continue... "};
const Panel kOffers{11, 58, 0x0E, 0x0F, 13, info::OffersBlock, " P=Print subscription form / M=Menu "};

// The character and attribute every cell of a start-up screen should hold.
void ExpectPanelScreen(const Screen::Memory& memory, const Panel& p) {
  const int right = p.column + p.width - 1;
  // Halving rounds down. For the offers panel, 11 + (58 - 36) / 2 gives column 22.
  const int caption_from = p.column + (p.width - static_cast<int>(p.caption.size())) / 2;
  int wrong = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      std::uint8_t ch = ' ';
      std::uint8_t attr = p.frame_attr;
      if (col < p.column || col > right) {
        // Outside the panel the screen must be blank in light grey on black, whatever was shown
        // before.
        attr = 0x07;
      } else if (row == 1 || row == 25) {
        ch = col == p.column ? (row == 1 ? 218 : 192) : col == right ? (row == 1 ? 191 : 217) : 196;
        const int at = col - caption_from;
        // The caption replaces only the line character; the cell keeps the colour of the frame.
        if (row == 25 && at >= 0 && at < static_cast<int>(p.caption.size())) {
          ch = static_cast<std::uint8_t>(p.caption[static_cast<std::size_t>(at)]);
        }
      } else if (col == p.column || col == right) {
        ch = 179;
      } else {
        // Row 2 shows the first item of the block and row 24 its twenty-third, the end mark. For
        // the how-to-use block that is index 24 - 1 + 22 = 45.
        const std::string_view item = info::InfoText[static_cast<std::size_t>(p.block - 1 + row - 2)];
        const int at = col - p.text_column;
        // Only cells covered by the item, its leading spaces included, get the text colour. The
        // rest of the row keeps the frame colour, and so does the whole row of an empty item.
        if (at >= 0 && at < static_cast<int>(item.size())) {
          ch = static_cast<std::uint8_t>(item[static_cast<std::size_t>(at)]);
          attr = p.text_attr;
        }
      }
      // A cell is two bytes, character then attribute, row by row from the top left. Cell (25,80)
      // starts at (24 * 80 + 79) * 2 = 3998.
      const std::size_t i = static_cast<std::size_t>(((row - 1) * 80 + (col - 1)) * 2);
      // Every wrong cell is counted but only the first five are described, so a shifted panel does
      // not flood the output.
      if ((memory[i] != ch || memory[i + 1] != attr) && ++wrong <= 5) {
        ADD_FAILURE() << "cell (" << row << "," << col << "): char " << int(memory[i]) << " attr "
                      << int(memory[i + 1]) << ", expected char " << int(ch) << " attr " << int(attr);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

std::uint8_t AttrAt(const Screen::Memory& memory, int row, int col) {
  return memory[static_cast<std::size_t>(((row - 1) * 80 + (col - 1)) * 2 + 1)];
}

TEST(StartScreens, HowToUseScreenShowsItsBlockInTheFullScreenPanel) {
  VirtualConsole vc;
  const RunResult r = RunProgram(vc, [] { info::ShowHowToUse(); });
  EXPECT_TRUE(r.script_ended);
  ASSERT_FALSE(vc.waits().empty());
  // The script has no keys, so the first wait shows the finished screen before anything could
  // change it.
  const Screen::Memory& m = vc.waits().front();
  ExpectPanelScreen(m, kHowToUse);
  EXPECT_EQ(RowText(m, 2, 29, 51), "HOW DO I USE THIS DISK?");
  EXPECT_EQ(RowText(m, 25, 27, 54), " Press a key to continue... ");
  EXPECT_EQ(AttrAt(m, 24, 2), 0x1E);  // EndOfBlock, in the text colour
  EXPECT_EQ(AttrAt(m, 3, 2), 0x1B);   // an empty item writes nothing
  EXPECT_EQ(LastScreen().scroll_count(), 0u);
}

TEST(StartScreens, OffersScreenShowsItsBlockBetweenBlankMargins) {
  VirtualConsole vc;
  const RunResult r = RunProgram(vc, [] {
    // The screen as the how-to-use panel leaves it.
    SetColours(11, 1);
    ClearScreen();
    info::ShowOffers();
  });
  EXPECT_TRUE(r.script_ended);
  ASSERT_FALSE(vc.waits().empty());
  const Screen::Memory& m = vc.waits().back();
  ExpectPanelScreen(m, kOffers);
  EXPECT_EQ(RowText(m, 2, 28, 46), "SUBSCRIPTION OFFERS");
  // Row 9 holds item 8. The first of the two spaces is the blank column 12, the second is the
  // item's own leading space.
  EXPECT_EQ(RowText(m, 9, 12, 22), "  Save \234\234\234s");
  EXPECT_EQ(RowText(m, 25, 22, 57), " P=Print subscription form / M=Menu ");
  EXPECT_EQ(AttrAt(m, 24, 13), 0x0F);
  // These rows belong to the empty items 5, 6, 11 and 12, since an item stands one row below its
  // number.
  for (const int row : {6, 7, 12, 13}) EXPECT_EQ(RowText(m, row, 12, 67), std::string(56, ' '));
  EXPECT_EQ(LastScreen().scroll_count(), 0u);
}

// Runs both screens as the start-up does, printing into a buffer.
struct StartUpRun {
  RunResult result;
  std::string printed;
  // Keys the program never took; this shows whether it left a screen at once or went on reading.
  std::size_t keys_left = 0;
};

// Returning from both screens leaves script_ended false; running out of keys on either of them
// sets it. The tests tell "left" from "still waiting" by this.
StartUpRun RunStartUp(VirtualConsole& vc) {
  StartUpRun run;
  auto sink = std::make_shared<std::string>();
  run.result = RunProgram(vc, [&] {
    SetPrinter(std::make_unique<CapturePrinter>(sink));
    SetColours(7, 0);
    ClearScreen();
    info::ShowHowToUse();
    info::ShowOffers();
  });
  run.printed = *sink;
  run.keys_left = vc.keys_left();
  return run;
}

TEST(StartScreens, HowToUseDropsTypeAheadAndEndsOnAnyFreshKey) {
  // Typed before the screen was up: all dropped, so nothing ends the screen.
  {
    VirtualConsole vc;
    vc.Keys("Mp \r").Scan(80);
    const StartUpRun run = RunStartUp(vc);
    EXPECT_TRUE(run.result.script_ended);
    EXPECT_EQ(vc.waits().size(), 1u);  // still on the how-to-use screen
    EXPECT_EQ(RowText(vc.waits().back(), 25, 27, 54), " Press a key to continue... ");
  }
  // A fresh key of any kind ends it; then M, waiting already, leaves the offers.
  const std::vector<std::string> enders = {
      "a", "M", "\r", "\x1b", std::string{'\0', 59}, std::string{'\0', 80}};
  for (const std::string& key : enders) {
    VirtualConsole vc;
    // "xyz" is there from the start and must be dropped; the key after the pause is fresh. M is
    // queued together with that key, so the offers screen must not drop what is already waiting.
    vc.Keys("xyz").Pause().Key(key).Keys("M");
    const StartUpRun run = RunStartUp(vc);
    EXPECT_FALSE(run.result.script_ended) << "key " << int(key.back());
    EXPECT_FALSE(run.result.failed);
    EXPECT_EQ(run.keys_left, 0u);
    EXPECT_EQ(run.printed, "");
  }
}

TEST(StartScreens, OffersScreenActsOnlyOnPAndM) {
  // The bytes a complete form must give: each line followed by a carriage return and line feed,
  // the last one too.
  const std::string form_bytes = [] {
    std::string all;
    for (const std::string_view line : info::OrderFormLines) (all += line) += "\r\n";
    return all;
  }();
  // The cursor keys are chosen for their scan codes: down is 80, the code of the letter P, and
  // right is 77, that of M. A screen that looked only at the second byte would take them for
  // commands.
  const struct {
    const char* name;
    std::vector<std::string> keys;   // on the offers screen, after the key that ends the first
    std::vector<std::string> later;  // given only when the program waits again
    bool leaves;
    bool prints;
    std::size_t keys_left;
  } cases[] = {
      {"M", {"M"}, {}, true, false, 0},
      {"m", {"m"}, {}, true, false, 0},
      {"P", {"P"}, {}, true, true, 0},
      {"p, then more", {"p"}, {"P", "M"}, true, true, 2},  // printed once, left at once
      {"ignored keys", {"\r", "\x1b", "1", "Q", "x", " "}, {}, false, false, 0},
      {"cursor down and right", {std::string{'\0', 80}, std::string{'\0', 77}}, {}, false, false, 0},
      {"function key, then m", {std::string{'\0', 59}}, {"m"}, true, false, 0},
      {"Return, then p", {"\r"}, {"p"}, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualConsole vc;
    // The pause makes k a fresh key, which ends the how-to-use screen. The keys of the case are
    // queued right behind it for the offers screen.
    vc.Pause().Keys("k");
    for (const std::string& key : c.keys) vc.Key(key);
    vc.Pause();
    for (const std::string& key : c.later) vc.Key(key);
    const StartUpRun run = RunStartUp(vc);
    EXPECT_FALSE(run.result.failed);
    EXPECT_EQ(run.result.script_ended, !c.leaves);
    EXPECT_EQ(run.printed, c.prints ? form_bytes : "");
    // After "p" the later "P" and "M" must both remain, which shows that one key prints one form
    // and leaves without reading on.
    EXPECT_EQ(run.keys_left, c.keys_left);
    if (!c.leaves) {
      EXPECT_EQ(RowText(vc.waits().back(), 25, 22, 57), " P=Print subscription form / M=Menu ");
    }
  }
}

// ---- Order form ----

std::string PrintForm() {
  auto sink = std::make_shared<std::string>();
  VirtualConsole vc;
  const RunResult r = RunProgram(vc, [&] {
    SetPrinter(std::make_unique<CapturePrinter>(sink));
    info::PrintOrderForm();
  });
  EXPECT_FALSE(r.failed);
  return *sink;
}

// Splits at the pair \r\n only and drops it from the lines. The text must end with a pair; bytes
// left over are reported as a failure here, in whichever test called.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(bytes.substr(from, at - from));
  }
  EXPECT_EQ(from, bytes.size()) << "bytes after the last line end";
  return lines;
}

TEST(OrderForm, PrintsFiftySixLinesAsListed) {
  constexpr int kLineLength[56] = {36, 37, 0,  0,  0,  50, 0, 0,  0, 52, 0, 50, 0, 50, 50, 50, 50, 50, 50,
                                   0,  0,  0,  32, 0,  61, 0, 61, 0, 61, 0, 61, 0, 0,  61, 0,  0,  44, 45,
                                   0,  0,  26, 0,  41, 33, 0, 61, 0, 61, 0, 0,  0, 61, 36, 0,  26, 1};
  const std::string bytes = PrintForm();
  int text_bytes = 0;
  // The expected size is worked out from the table, with two bytes of line end for each of the 56
  // lines.
  for (const int n : kLineLength) text_bytes += n;
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(text_bytes + 56 * 2));
  // The form feed is a line of its own, the last one, and has a line end like the others.
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\f\r\n");

  const std::vector<std::string> lines = SplitLines(bytes);
  ASSERT_EQ(lines.size(), 56u);
  int with_text = 0;
  int empty = 0;
  for (std::size_t i = 0; i < 56; ++i) {
    EXPECT_EQ(static_cast<int>(lines[i].size()), kLineLength[i]) << "line " << i + 1;
    EXPECT_EQ(lines[i], info::OrderFormLines[i]) << "line " << i + 1;
    if (lines[i].empty())
      ++empty;
    else if (lines[i] != "\f")
      ++with_text;
  }
  // 27 lines of text, 28 empty ones and the form feed make up the 56.
  EXPECT_EQ(with_text, 27);
  EXPECT_EQ(empty, 28);

  // The pound signs: column 37 of lines 14 to 19, and nowhere else.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), kPound), 6);
  for (std::size_t line = 14; line <= 19; ++line) {
    // Index 36 is column 37, and the box fills the last four of the line's 50 characters.
    EXPECT_EQ(lines[line - 1][36], kPound) << "line " << line;
    EXPECT_EQ(lines[line - 1].substr(46), "[  ]") << "line " << line;
  }
  // The literal is split after \x9c because the digits of the price would otherwise be read as
  // part of the hex escape.
  EXPECT_EQ(lines[13],
            "New Subscription - UK               \x9c"
            "37.92    [  ]");
  EXPECT_EQ(lines[11].substr(45), "3.5in");
  EXPECT_EQ(lines[11].substr(10, 35), std::string(35, ' '));
  EXPECT_EQ(lines[24], "   Name: " + std::string(52, '_'));
  EXPECT_EQ(lines[28], lines[30]);
  EXPECT_EQ(lines[47].substr(43), "Expires: ____/____");
}

TEST(OrderForm, PrinterFailureStopsTheFormAndKeepsWhatWasSent) {
  auto sink = std::make_shared<std::string>();
  VirtualConsole vc;
  vc.Keys("P");
  const RunResult r = RunProgram(vc, [&] {
    SetPrinter(std::make_unique<FailingPrinter>(sink, 3));
    info::ShowOffers();
  });
  EXPECT_TRUE(r.failed);
  // The text of a line and its line end are separate sends. Three sends are the first line, its
  // end and the second line; the fourth, the second line's end, fails and leaves nothing behind.
  EXPECT_EQ(*sink, "VELTRANA / DORIMEX SUBSCRIPTION FORM\r\n=====================================");
}

// ---- The whole start-up ----

class StartUpWithMenu : public ::testing::Test {
 protected:
  // The file has 4000 bytes, as many as a screen of 80 by 25 cells at two bytes each. The member
  // dir_ is constructed before SetUp runs, so the directory is there when the file is written.
  void SetUp() override { testing_support::WriteFile("SCREEN.PIX", std::string(4000, '\x07')); }
  testing_support::TempDir dir_;
};

TEST_F(StartUpWithMenu, PrinterFailureEndsOnTheErrorScreen) {
  auto sink = std::make_shared<std::string>();
  VirtualConsole vc;
  // The a ends the how-to-use screen and the p asks for the form.
  vc.Pause().Keys("ap");
  const RunResult r = RunProgram(vc, [&] {
    SetPrinter(std::make_unique<FailingPrinter>(sink, 10));
    app::RunMenu();
  });
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(RowText(LastScreen(), 1, 1, 55), "Sorry, an error has occured while running this program ");
  EXPECT_EQ(SplitLines(*sink).size(), 7u);  // lines already sent stay sent
}

TEST_F(StartUpWithMenu, ConfiguredPrinterFileReceivesExactlyTheForm) {
  const std::string path = dir_.path() + "/printer.out";
  testing_support::ScopedEnv printer("TORVANEL_PRINTER", path.c_str());
  VirtualConsole vc;
  // After the form has been printed, q leaves the menu, and the program ends with status 0.
  vc.Pause().Keys("apq");
  const RunResult r = RunProgram(vc, [] { app::RunMenu(); });
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.status, 0);
  std::string form;
  for (const std::string_view line : info::OrderFormLines) (form += line) += "\r\n";
  EXPECT_EQ(testing_support::ReadFile(path), form);
}

TEST_F(StartUpWithMenu, UnusablePrinterEndsOnTheErrorScreen) {
  // A directory cannot be printed to; a print command that fails is found
  // out once the job is complete, right after the form, even with Q typed
  // ahead.
  const std::string dir_printer = dir_.path();
  // cat reads the whole form, so no send fails; only the exit status 3 tells that the job went
  // wrong.
  const std::string failing_command = "|cat >/dev/null; exit 3";
  for (const std::string& setting : {dir_printer, failing_command}) {
    SCOPED_TRACE(setting);
    testing_support::ScopedEnv printer("TORVANEL_PRINTER", setting.c_str());
    VirtualConsole vc;
    vc.Pause().Keys("apq");
    const RunResult r = RunProgram(vc, [] { app::RunMenu(); });
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(RowText(LastScreen(), 1, 1, 54), "Sorry, an error has occured while running this program");
  }
}

// ---- The fixed texts, byte for byte ----
//
// The tests above take their expected texts from the program's own tables,
// so they see lengths and places, not a wrong character. These digests are
// of outputs checked once against the printed tables of the texts (the
// order form's 56 lines; the information items; the frames and colours of
// the two screens; the loading line), so a changed byte anywhere fails.

std::string MemoryBytes(const Screen::Memory& m) { return std::string(m.begin(), m.end()); }

TEST(FixedTexts, PrintedFormAndStartScreensAreExactlyAsListed) {
  // A wanted change to a text or colour needs a new digest here, made from output that has been
  // checked against the tables.
  EXPECT_EQ(testkit::Sha256(PrintForm()), "117f4a2eb17ce7c11ddc66412f945d5d5b0329b75fe70c65bfa1aa4e0ad2ae61");

  VirtualConsole how;
  RunProgram(how, [] {
    SetColours(7, 0);
    ClearScreen();
    info::ShowHowToUse();
  });
  ASSERT_FALSE(how.waits().empty());
  // The digest covers all the cells with their attributes, so a wrong colour fails as surely as a
  // wrong character.
  EXPECT_EQ(testkit::Sha256(MemoryBytes(how.waits().front())),
            "29cd963e9f9b553392f342cc64adc499fc544268b1d91003fd22188d09db4916");

  VirtualConsole offers;
  RunProgram(offers, [] { info::ShowOffers(); });
  ASSERT_FALSE(offers.waits().empty());
  EXPECT_EQ(testkit::Sha256(MemoryBytes(offers.waits().front())),
            "f65fb7ec6fa48b60bbb8dcff564c7ceecf2c1a27c2e60019a45ef88e91c4d84d");
}

// The loading line, shown while SCREEN.PIX is read: yellow on blue on a
// screen cleared to light grey on black.
TEST(FixedTexts, TheLoadingScreenIsExactlyAsListed) {
  testing_support::TempDir dir;
  testing_support::WriteFile("SCREEN.PIX", std::string(4000, '\x07'));
  VirtualConsole vc;
  // The space ends the how-to-use screen and M leaves the offers, after which the menu loads its
  // screen.
  vc.Pause().Keys(" M");
  RunProgram(vc, app::RunMenu);
  bool shown = false;
  // The program need not wait for a key while the loading line is up, so it is looked for among
  // all recorded frames and not among the waits.
  for (const Screen::Memory& m : vc.frames()) {
    if (RowText(m, 10, 26, 53) != " Torvanel menu v3.1 loading ") continue;
    shown = true;
    EXPECT_EQ(testkit::Sha256(MemoryBytes(m)),
              "6080da23c2c323665bfaef662f377f87711cafa3e642795d36fea46d192a1f90");
  }
  // Without this check the test would pass with nothing compared if no frame matched.
  EXPECT_TRUE(shown) << "the loading line was never shown";
}

TEST(FixedTexts, TheDigestIsSha256) {
  EXPECT_EQ(testkit::Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(testkit::Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // With its padding this input fills 16 blocks of 64 bytes, so it also tests how the state is
  // carried from one block to the next.
  EXPECT_EQ(testkit::Sha256(std::string(1000, 'a')),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

}  // namespace
