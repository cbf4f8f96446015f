// The screen image tool: ANSI art conversion, the check, the coloured text
// view, and its messages for bad input.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/run_menu.h"
#include "console/failure.h"
#include "pix/ansi_art.h"
#include "pix/cli.h"
#include "pix/disk_check.h"
#include "pix/image_file.h"
#include "pix/png.h"
#include "test_support.h"

namespace {

using pix::AnsiError;
using pix::Image;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

// TempDir moves the process into a directory of its own, and the tests ask for fixtures from
// inside it, so a path relative to the current directory would not do. The name is put under the
// build tree instead.
std::string Fixture(const std::string& name) {
  return testing_support::BuildTreePath(std::string(TORVANEL_PIX_FIXTURES) + "/" + name);
}

// Rows and columns count from 1, as in ANSI cursor positions. The code is the raw code page 437
// byte. The attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and
// blinking in bit 7, so 0x1E is yellow (14) on blue (1).
struct Cell {
  int row;
  int column;
  unsigned char code;
  unsigned char attribute;
};

// A blank light grey image with the given cells set.
Image Expected(const std::vector<Cell>& cells) {
  Image image = pix::BlankImage();
  for (const Cell& c : cells) {
    // An image is 25 rows of 80 pairs, character first and attribute second. The last cell (25,
    // 80) gives (24 * 80 + 79) * 2 = 3998, so its attribute is byte 3999. Nothing checks the range
    // here: rows must be 1 to 25 and columns 1 to 80. Of two cells at one place the later wins.
    const std::size_t at = static_cast<std::size_t>(((c.row - 1) * 80 + (c.column - 1)) * 2);
    image[at] = c.code;
    image[at + 1] = c.attribute;
  }
  return image;
}

// The first differing cell, for readable failures.
std::string FirstDifference(const Image& got, const Image& want) {
  // Goes through the bytes pair by pair, so a wrong colour is found as well as a wrong character.
  // A row is 160 bytes: a difference at i = 324 is reported as row 324 / 160 + 1 = 3, column 324 %
  // 160 / 2 + 1 = 3.
  for (std::size_t i = 0; i < got.size(); i += 2) {
    if (got[i] != want[i] || got[i + 1] != want[i + 1]) {
      char text[128];
      std::snprintf(text, sizeof text, "row %zu column %zu: got %02X/%02X, want %02X/%02X", i / 160 + 1,
                    i % 160 / 2 + 1, got[i], got[i + 1], want[i], want[i + 1]);
      return text;
    }
  }
  return "same";
}

// Runs the tool in-process with its output and messages captured.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
  // Counts the calls of the show callback, so that a test can tell a refused file (0 calls) from
  // one that was painted once.
  int shows = 0;
  Image shown{};
};

// Takes over the file: it reads from the start to the end and closes it, which also deletes a
// Scratch() file, so the pointer must not be used afterwards. The rewind is needed twice over, to
// get back to the start and to let a stream that was written be read.
std::string Drain(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// A temporary file, gone when closed. (Windows' tmpfile() makes its files
// in the drive's root directory under names that test processes running
// side by side take from each other: there, a file of the current
// directory, named by the process and a count.)
std::FILE* Scratch() {
#ifdef _WIN32
  // The process number keeps parallel test processes apart, and the count keeps apart the files
  // that one process holds open together, such as the output and message files of a single run.
  static int count = 0;
  const std::string name = "scratch-" + std::to_string(_getpid()) + "-" + std::to_string(++count) + ".tmp";
  // The D mode deletes the file on closing. The b mode matters too: without it line feeds would
  // gain carriage returns, and the bytes of an image written here would not come back as they
  // were.
  return std::fopen(name.c_str(), "w+bD");
#else
  return std::tmpfile();
#endif
}

// `out`: where standard output goes (a temporary file when nullptr, then
// read back into `out`).
ToolRun RunTool(const std::vector<std::string>& args, bool out_is_terminal = false,
                std::FILE* out = nullptr) {
  ToolRun run;
  pix::PixIo io;
  // A file passed in stays the caller's: it is neither read back nor closed here, and run.out
  // stays empty. The files made here are closed by Drain().
  io.out = out != nullptr ? out : Scratch();
  io.err = Scratch();
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and this function has
  // to return a ToolRun.
  EXPECT_NE(io.out, nullptr);
  EXPECT_NE(io.err, nullptr);
  io.out_is_terminal = out_is_terminal;
  // Stands in for painting the terminal: it keeps the image and reports success. It holds a
  // reference to the local run, which is sound because io, and the callback with it, ends with
  // this function.
  io.show = [&run](const Image& image, const std::string&) {
    ++run.shows;
    run.shown = image;
    return 0;
  };
  run.status = pix::RunPix(args, io);
  if (out == nullptr) run.out = Drain(io.out);
  run.err = Drain(io.err);
  return run;
}

Image AsImage(const std::string& bytes) {
  Image image{};
  EXPECT_EQ(bytes.size(), image.size());
  // A wrong length has been recorded as a failure by now, but the function goes on. Copying the
  // smaller of the two sizes keeps within both buffers; what a short input leaves over stays zero.
  std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
  return image;
}

bool OneLineNaming(const std::string& message, const std::string& name) {
  // The first line feed has to be the last character, so a second line fails, and so does a
  // message that does not end its line: find() then gives npos, which is not size() - 1. An empty
  // message already fails on the name.
  return message.find(name) != std::string::npos && message.find('\n') == message.size() - 1;
}

// The end of an ANSI art file or a screen image as editors save it: the
// end-of-file mark and a SAUCE record of that data type and file type.
std::string SauceEnd(int data_type, int file_type) {
  // The record is 128 bytes with its two type bytes at offsets 94 and 95; the rest stays zero.
  // With the end-of-file mark in front the result is 129 bytes, the number that the check of
  // editor.pix expects to read in the tool's message.
  std::string record(128, '\0');
  record.replace(0, 7, "SAUCE00");
  record[94] = static_cast<char>(data_type);
  record[95] = static_cast<char>(file_type);
  return "\x1a" + record;
}

// A 17 KB piece of ANSI art such as an editor saves as .ANS.
std::string AnsiArt() {
  // Other tests expect figures counted from this text, so a change here changes them. There are 2
  // escape sequences at the start and 2 in each of 200 lines, 402 in all. The bytes before the
  // SAUCE record are 8, plus 200 * 83, plus 492 digits of the item numbers, which makes 17,100.
  std::string art = "\x1b[0m\x1b[2J";
  for (int i = 1; i <= 200; ++i) {
    art += "\x1b[1;33;44m Item " + std::to_string(i) + " \x1b[0m" + std::string(60, '\xb0') + "\r\n";
  }
  return art + SauceEnd(1, 1);
}

// A name in the quotes of the system's messages.
std::string InQuotes(const std::string& name) {
#ifdef _WIN32
  // Adds the quotes and escapes nothing. The caller passes the name as the tool is to show it,
  // with control bytes already turned into octal, as HostileNames() does.
  return "\"" + name + "\"";
#else
  return "'" + name + "'";
#endif
}

// ---- Conversion of the fixtures ----

struct FixtureCase {
  const char* file;
  std::vector<Cell> cells;
};

// GoogleTest finds this overload by its parameter type and uses it to name the case. Without it
// the report would print the bytes of the struct, pointers included.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class FromAnsiFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(FromAnsiFixture, GivesTheExpectedImage) {
  const FixtureCase& c = GetParam();
  TempDir dir;
  const ToolRun run = RunTool({"from-ansi", Fixture(c.file), "-o", "SCREEN.PIX"});
  // A failed run may have written no image, so the test stops here with the tool's own message
  // before it tries to read the file.
  ASSERT_EQ(run.status, 0) << run.err;
  const Image got = AsImage(ReadFile("SCREEN.PIX"));
  const Image want = Expected(c.cells);
  EXPECT_TRUE(got == want) << FirstDifference(got, want);
}

// Lists the written cells alone. Row 2 is not among them, and Expected() leaves it blank; that is
// how the comparison checks that CR LF after a full row really leaves an empty one.
std::vector<Cell> WrapCells() {
  std::vector<Cell> cells;
  // The cursor goes to the next row as soon as column 80 is written, as on
  // DOS: CR LF after a full row leaves an empty row, and the 81st
  // character of a row starts the next one.
  for (int c = 1; c <= 80; ++c) cells.push_back({1, c, 'a', 0x07});
  cells.push_back({3, 1, 'c', 0x07});
  for (int c = 1; c <= 80; ++c) cells.push_back({4, c, 'd', 0x07});
  cells.push_back({5, 1, 'b', 0x07});
  cells.push_back({25, 79, 'x', 0x07});
  cells.push_back({25, 80, 'Y', 0x07});  // and 'Z' falls off the bottom
  return cells;
}

// ANSI and DOS number the colours differently: red is 1 and 4, yellow 3 and 6, blue 4 and 1. Bold
// yellow on blue, SGR 1;33;44, is therefore 6 + 8 = 0xE on background 1, or 0x1E. Blinking red is
// 0x80 + 4 = 0x84. Reversed green swaps foreground 2 with background 0 and gives 0x20.
INSTANTIATE_TEST_SUITE_P(Fixtures, FromAnsiFixture,
                         testing::Values(
                             // Bold yellow on blue; blinking red; reverse green; SGR 96 bright
                             // cyan; 39/49 defaults; 256-colour, RGB and private sequences and a
                             // two-byte escape skipped whole; bytes 176 and 219 kept.
                             FixtureCase{"colours.ans",
                                         {{1, 1, 'H', 0x1E},
                                          {1, 2, 'i', 0x1E},
                                          {1, 3, ' ', 0x07},
                                          {1, 4, 'X', 0x84},
                                          {2, 1, 'R', 0x20},
                                          {2, 2, 'C', 0x0B},
                                          {2, 3, 'D', 0x07},
                                          {2, 4, 'E', 0x07},
                                          {2, 5, 'F', 0x07},
                                          {2, 6, 'G', 0x07},
                                          {2, 7, 0xB0, 0x07},
                                          {2, 8, 0xDB, 0x07}}},
                             FixtureCase{"moves.ans",
                                         {{3, 5, 'A', 0x07},
                                          {3, 8, 'B', 0x07},
                                          {3, 6, 'C', 0x07},
                                          {1, 7, 'D', 0x07},
                                          {2, 8, 'E', 0x07},
                                          {2, 10, 'F', 0x07},
                                          {20, 70, 'G', 0x07},
                                          {20, 71, 'J', 0x07},
                                          {1, 20, 'I', 0x07},
                                          {20, 80, 'K', 0x07},
                                          {1, 1, 'L', 0x07},
                                          {5, 1, 'M', 0x07},
                                          {1, 3, 'N', 0x07}}},
                             FixtureCase{"wrap.ans", WrapCells()},
                             // iCE: SGR 5 and SGR 101 both give a bright background in bit 7.
                             FixtureCase{"sauce_ice.ans", {{1, 1, 'B', 0xC7}, {1, 2, 'Q', 0xC7}}},
                             // Without iCE, SGR 101 is a plain red background; the SAUCE record
                             // and its comment block are not drawn though no Ctrl-Z comes first.
                             FixtureCase{"sauce_plain.ans", {{1, 1, 'B', 0xC7}, {1, 2, 'Q', 0x47}}},
                             FixtureCase{"ctrlz.ans", {{1, 1, 'A', 0x07}, {1, 2, 'B', 0x07}}}),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in the name of a
                           // parameterised case. The dot of the extension would be refused, so
                           // colours.ans runs as colours.
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST(FromAnsi, NotesThatICEBackgroundsWillBlink) {
  TempDir dir;
  const ToolRun ice = RunTool({"from-ansi", Fixture("sauce_ice.ans"), "-o", "a.pix"});
  EXPECT_EQ(ice.status, 0);
  EXPECT_NE(ice.err.find("iCE"), std::string::npos) << ice.err;
  // This fixture also gives a cell with bit 7 set, 0xC7 at (1, 1), yet must bring no message. The
  // note hangs on the iCE colours of the file, not on blinking cells as such.
  const ToolRun plain = RunTool({"from-ansi", Fixture("sauce_plain.ans"), "-o", "b.pix"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
}

TEST(FromAnsi, WritesTheImageToOutputThatIsNoTerminal) {
  const ToolRun run = RunTool({"from-ansi", Fixture("ctrlz.ans")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(AsImage(run.out) == Expected({{1, 1, 'A', 0x07}, {1, 2, 'B', 0x07}}));

  // An image is raw bytes, which would upset a terminal. There the tool must write nothing, report
  // a usage error and point to -o. The run above shows that the same arguments are fine when the
  // output goes elsewhere.
  const ToolRun terminal = RunTool({"from-ansi", Fixture("ctrlz.ans")}, /*out_is_terminal=*/true);
  EXPECT_EQ(terminal.status, pix::kUsage);
  EXPECT_EQ(terminal.out, "");
  EXPECT_NE(terminal.err.find("-o"), std::string::npos);
}

TEST(AnsiConverter, FedInPiecesGivesTheSameImage) {
  const std::string art = ReadFile(Fixture("colours.ans"));
  const Image whole = pix::ConvertAnsi(art).image;
  pix::AnsiConverter converter;
  // One byte at a time splits every escape sequence of the fixture, so the converter has to carry
  // a half-read sequence from one Feed() to the next. Each view points at the loop's variable,
  // which is gone after the call. Finish() comes before the result is read, since it is what
  // reports art that stops too early.
  for (char c : art) converter.Feed(std::string_view(&c, 1));
  EXPECT_EQ(converter.Finish(), AnsiError::kNone);
  EXPECT_TRUE(converter.result().image == whole);
}

TEST(AnsiConverter, ErasesWithTheCurrentColours) {
  // ESC[2J clears to blue and homes the cursor; ESC[K clears to the end of
  // the row in red.
  const auto result = pix::ConvertAnsi("\x1b[44m\x1b[2JA\x1b[3;78H\x1b[41m\x1b[K");
  // Light grey on blue is 0x17 and on red 0x47. The first erase colours the whole screen, down to
  // (25, 80), and sends the cursor home, so A lands in the first cell. The second starts at the
  // cursor in column 78: column 77 keeps the blue, and columns 78 to 80 turn red.
  ASSERT_EQ(result.error, AnsiError::kNone);
  EXPECT_EQ(result.image[0], 'A');
  EXPECT_EQ(result.image[1], 0x17);
  EXPECT_EQ(result.image[2 * (24 * 80 + 79) + 1], 0x17);  // (25, 80)
  EXPECT_EQ(result.image[2 * (2 * 80 + 76) + 1], 0x17);   // (3, 77)
  EXPECT_EQ(result.image[2 * (2 * 80 + 77) + 1], 0x47);   // (3, 78)
  EXPECT_EQ(result.image[2 * (2 * 80 + 79) + 1], 0x47);   // (3, 80)
}

// ---- UTF-8 text as a terminal shows it ----

pix::AnsiOptions Utf8() {
  pix::AnsiOptions options;
  options.utf8 = true;
  return options;
}

TEST(AnsiConverterUtf8, TakesToAnsiOutputBackToTheSameImage) {
  // Every glyph but the blank ones (0 and 255), every attribute, and full
  // rows whose newline must not leave an empty row.
  Image image{};
  for (std::size_t cell = 0; cell < image.size() / 2; ++cell) {
    // Glyphs run from 1 to 254 and start again. Codes 0 and 255 look blank and would come back as
    // a space, so they could not survive the round trip.
    image[2 * cell] = static_cast<std::uint8_t>(1 + cell % 254);
    // Since 7 and 256 have no common factor, any 256 cells in a row take all 256 attributes. The
    // period differs from the 254 of the glyphs, so the pairs keep changing over the 2,000 cells.
    image[2 * cell + 1] = static_cast<std::uint8_t>((cell * 7) % 256);
  }
  const auto back = pix::ConvertAnsi(pix::ImageToAnsi(image), Utf8());
  ASSERT_EQ(back.error, AnsiError::kNone);
  EXPECT_EQ(back.unmapped, 0u);
  EXPECT_TRUE(back.image == image) << FirstDifference(back.image, image);
}

TEST(AnsiConverterUtf8, ReadsAScreenCaptureOfATerminal) {
  // As a terminal multiplexer prints its pane: colours carried from row to
  // row, trailing blank cells left out, bright colours as SGR 90-107.
  const std::string full_row = "\x1b[96m\x1b[44m\u250c" + std::string(78, 'x') + "\u2510\n";
  const std::string capture = full_row +
                              "\u2502\x1b[93mHi\x1b[39m \x1b[5mB\x1b[0m\n"  // row 2
                              "\n"                                          // row 3, untouched
                              "\x1b[30m\x1b[47m Press Return... \x1b[49m\x1b[39mok\xe2\x82\n"
                              "\x1b[101m\u263a\u25ba\u2302\u00a3\u20ac\xff\n";
  const auto result = pix::ConvertAnsi(capture, Utf8());
  ASSERT_EQ(result.error, AnsiError::kNone);
  std::vector<Cell> cells;
  cells.push_back({1, 1, 0xDA, 0x1B});
  for (int c = 2; c <= 79; ++c) cells.push_back({1, c, 'x', 0x1B});
  cells.push_back({1, 80, 0xBF, 0x1B});
  // Row 2 starts in the carried 0x1B. SGR 93 changes the foreground alone, giving 0x1E; SGR 39
  // takes it back to grey, 0x17; SGR 5 adds bit 7, so B is 0x97.
  for (const Cell& c : std::vector<Cell>{
           {2, 1, 0xB3, 0x1B}, {2, 2, 'H', 0x1E}, {2, 3, 'i', 0x1E}, {2, 4, ' ', 0x17}, {2, 5, 'B', 0x97}}) {
    cells.push_back(c);
  }
  const std::string prompt = " Press Return... ";
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    cells.push_back({4, static_cast<int>(i + 1), static_cast<unsigned char>(prompt[i]), 0x70});
  }
  // The prompt is 17 characters long, so o and k stand in columns 18 and 19 and the broken
  // character in column 20. The line feed that cuts the character short still ends the row,
  // because the next text is expected on row 5.
  const int after = static_cast<int>(prompt.size());
  cells.push_back({4, after + 1, 'o', 0x07});
  cells.push_back({4, after + 2, 'k', 0x07});
  cells.push_back({4, after + 3, '?', 0x07});  // a character cut short by the newline
  // Bright red background without iCE colours: plain red; the euro sign has
  // no glyph and 0xFF is no UTF-8.
  for (const Cell& c : std::vector<Cell>{{5, 1, 0x01, 0x47},
                                         {5, 2, 0x10, 0x47},
                                         {5, 3, 0x7F, 0x47},
                                         {5, 4, 0x9C, 0x47},
                                         {5, 5, '?', 0x47},
                                         {5, 6, '?', 0x47}}) {
    cells.push_back(c);
  }
  const Image want = Expected(cells);
  EXPECT_TRUE(result.image == want) << FirstDifference(result.image, want);
  // The three are the character cut short on row 4, and the euro sign and the byte 0xFF on row 5.
  // The other four symbols of row 5 have glyphs: 0x01, 0x10, 0x7F and 0x9C.
  EXPECT_EQ(result.unmapped, 3u);

  // Without the option the same bytes are code page 437 art: the newline
  // after the full row leaves an empty row.
  const auto dos = pix::ConvertAnsi(full_row + "y");
  // Here each byte is a cell, and the two corners take three bytes each, so full_row draws 3 + 78
  // + 3 = 84 cells. Eighty fill row 1 and four go on to row 2. The line feed then leads to row 3,
  // and y is cell 160, counted from 0.
  EXPECT_EQ(dos.image[2 * 160], 'y');
}

TEST(AnsiConverterUtf8, DrawsBytesThatAreNoUtf8AsATerminalShowsThem) {
  // Only well-formed UTF-8 makes characters. An overlong form, a surrogate
  // and a code point past U+10FFFF go wrong at a byte that its lead does
  // not allow, and each byte from there on is a stray; a character cut
  // short is one bad character. Each is drawn as one '?'.
  const std::string text =
      "a\xc0\xaf"
      "b\xed\xa0\x80"
      "c\xe2\x94"
      "d\xf4\x90\x80\x80"
      "e\xe2\x94";
  const auto result = pix::ConvertAnsi(text, Utf8());
  ASSERT_EQ(result.error, AnsiError::kNone);
  std::vector<Cell> cells;
  // Traced: C0 can lead nothing and AF is a stray, which makes 2 marks. ED does not allow A0 after
  // it, so its three bytes give 3. E2 94 stops at the d and gives 1. F4 does not allow 90, so its
  // four bytes give 4. The last E2 94 is cut by the end of the text and gives 1. Together they are
  // the 11 counted below.
  const std::string drawn = "a??b???c?d????e?";
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    cells.push_back({1, static_cast<int>(i + 1), static_cast<unsigned char>(drawn[i]), 0x07});
  }
  const Image want = Expected(cells);
  EXPECT_TRUE(result.image == want) << FirstDifference(result.image, want);
  EXPECT_EQ(result.unmapped, 11u);
}

TEST(FromAnsi, Utf8OptionNotesCharactersWithoutAGlyph) {
  TempDir dir;
  WriteFile("cap.txt", "\u2588\u20ac\n");
  const ToolRun run = RunTool({"from-ansi", "--utf8", "cap.txt", "-o", "out.pix"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The character without a glyph still takes up a cell, as a question mark, so the text after it
  // would keep its column. The run succeeds and the loss is told in a message.
  EXPECT_TRUE(AsImage(ReadFile("out.pix")) == Expected({{1, 1, 0xDB, 0x07}, {1, 2, '?', 0x07}}));
  EXPECT_TRUE(OneLineNaming(run.err, "cap.txt")) << run.err;
  EXPECT_NE(run.err.find("1 character has no code page 437 glyph or is not UTF-8"), std::string::npos)
      << run.err;
}

// ---- Warnings: an image is written, but likely not the one meant ----

TEST(FromAnsi, WarnsOfArtThatLooksLikeUtf8AndConvertsItAsAsked) {
  TempDir dir;
  // Box drawing saved as UTF-8: each character becomes three cells.
  WriteFile("box.ans", "\u2554\u2550\u2557\r\n");
  const ToolRun run = RunTool({"from-ansi", "box.ans", "-o", "out.pix"});
  EXPECT_EQ(run.status, 0);
  // The sample in the warning is the first character and what its bytes look like in code page
  // 437: U+2554 is E2 95 94, and these three bytes are shown as Greek gamma, o with a grave accent
  // and o with an umlaut.
  EXPECT_EQ(
      run.err,
      "torvanel-pix: box.ans: warning: the art looks like UTF-8 (\"\u2554\" was read as the 3 code page 437 "
      "characters \"\u0393\u00f2\u00f6\"); if it is, convert it with --utf8\n");
  EXPECT_TRUE(AsImage(ReadFile("out.pix")) == Expected({{1, 1, 0xE2, 0x07},
                                                        {1, 2, 0x95, 0x07},
                                                        {1, 3, 0x94, 0x07},
                                                        {1, 4, 0xE2, 0x07},
                                                        {1, 5, 0x95, 0x07},
                                                        {1, 6, 0x90, 0x07},
                                                        {1, 7, 0xE2, 0x07},
                                                        {1, 8, 0x95, 0x07},
                                                        {1, 9, 0x97, 0x07}}));
  // Code page 437 art is not UTF-8; plain ASCII has nothing to warn of;
  // UTF-8 after the end-of-file mark is not art; with --utf8 it is meant.
  WriteFile("cp437.ans", "\xC9\xCD\xBB\r\n");
  WriteFile("ascii.ans", "\x1b[1;33mMenu\r\n");
  WriteFile("after.ans", std::string("art\x1a") + "\u2554");
  // The bytes C9 CD BB could pass for UTF-8 at a glance, since C9 leads a two-byte character, but
  // CD cannot follow it, so the text as a whole is not UTF-8. The file after.ans has real UTF-8
  // behind its Ctrl-Z, where the art has ended.
  for (const char* name : {"cp437.ans", "ascii.ans", "after.ans"}) {
    EXPECT_EQ(RunTool({"from-ansi", name, "-o", "out.pix"}).err, "") << name;
  }
  EXPECT_EQ(RunTool({"from-ansi", "--utf8", "box.ans", "-o", "out.pix"}).err, "");
}

TEST(FromAnsi, WarnsOfRowsDroppedAndRowsLeftEmpty) {
  const std::string full(80, '#');
  std::string lines26;
  for (int i = 1; i <= 26; ++i) lines26 += "row " + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string art;
    // Each entry is the start of a line, without the program and file name, so a case can leave
    // out the end of a long message.
    std::vector<std::string> warnings;  // in this order, one line each
  };
  // The first case ends row 25 with a line end, so the cursor is on row 26 with nothing written
  // there: a warning needs text. The cursor move to row 30 counts as 5 rows past row 25 although
  // rows 26 to 29 are blank, so the number tells how far the text reaches.
  const std::vector<Case> cases = {
      {"25 rows with line ends", lines26.substr(0, lines26.find("row 26")), {}},
      {"a full row, then more text", full + "next", {}},
      {"a full last row with a line end", std::string(24, '\n') + full + "\r\n", {}},
      {"26 rows", lines26, {"warning: text on 1 row past row 25 dropped; a screen image has 25 rows"}},
      {"rows 26 to 30 by a cursor move", "top\x1b[30;1Hlow", {"warning: text on 5 rows past row 25"}},
      {"a full row ended by CR LF after a colour reset",
       full + "\x1b[0m\r\nnext",
       {"warning: row 2 is left empty by a line end right after a full 80-column row; column 80 takes"}},
      {"two full rows ended by LF",
       full + "\n" + full + "\nend",
       {"warning: 2 rows are left empty by line ends right after full 80-column rows, the first row 2;"}},
      {"full rows all the way down",
       [&] {
         // Each full row with its CR LF takes two rows, so the text is on rows 1, 3, 5 and so on
         // to 39, with empty rows between. Inside the screen the even rows 2 to 24 are empty,
         // which is 12, and the last text is 39 - 25 = 14 rows past the end.
         std::string art;
         for (int i = 0; i < 20; ++i) art += full + "\r\n";
         return art;
       }(),
       {"warning: 12 rows are left empty", "warning: text on 14 rows past row 25 dropped"}},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that the out.pix of an earlier case cannot pass for this
    // one's.
    TempDir dir;
    WriteFile("art.ans", c.art);
    const ToolRun run = RunTool({"from-ansi", "art.ans", "-o", "out.pix"});
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(ReadFile("out.pix").size(), 4000u) << c.what;
    // Walks over the messages: from is the start of the next unread line. A warning has to stand
    // exactly there, which checks the order too, and after the last one from must be at the end of
    // the text, so an unexpected extra line fails.
    std::size_t from = 0;
    for (const std::string& warning : c.warnings) {
      const std::string line = "torvanel-pix: art.ans: " + warning;
      EXPECT_EQ(run.err.compare(from, line.size(), line), 0) << c.what << ":\n" << run.err;
      from = run.err.find('\n', from);
      if (from == std::string::npos) break;
      ++from;
    }
    EXPECT_EQ(from, run.err.size()) << c.what << ": more messages than expected:\n" << run.err;
  }
  // Text read as a terminal shows it holds the cursor at column 80, so the
  // same full rows with their line ends leave nothing empty.
  TempDir dir;
  // As code page 437 art these lines would leave two empty rows, as the case with two full rows
  // above shows. With --utf8 not even a warning may come.
  WriteFile("cap.txt", full + "\n" + full + "\nend\n");
  const ToolRun utf8 = RunTool({"from-ansi", "--utf8", "cap.txt", "-o", "out.pix"});
  EXPECT_EQ(utf8.status, 0);
  EXPECT_EQ(utf8.err, "");
}

// ---- Bad input ----

struct BadArt {
  const char* what;
  std::string bytes;
  AnsiError error;
  std::size_t offset;  // where the message says it was found: the ESC
};

TEST(AnsiConverter, RefusesBadArt) {
  // Offsets count from 0 and point at the ESC of the sequence: in the last case o, k, CR and LF
  // are bytes 0 to 3, so it is 4. That case also fixes the limit, as 10000 is refused while 9999
  // is taken below. The number too big for 64 bits must be refused as well, and not wrap round to
  // a small move.
  const std::vector<BadArt> cases = {
      {"cut off CSI", "AB\x1b[12", AnsiError::kCutOff, 2},
      {"cut off escape", "AB\x1b", AnsiError::kCutOff, 2},
      {"Ctrl-Z inside a sequence", "AB\x1b[1\x1a", AnsiError::kCutOff, 2},
      {"huge move down", "\x1b[99999999B", AnsiError::kHugeMove, 0},
      {"huge move right (overflows 64 bits)", "\x1b[99999999999999999999C", AnsiError::kHugeMove, 0},
      {"huge position", "\x1b[1;123456H", AnsiError::kHugeMove, 0},
      {"huge column after text", "ok\r\n\x1b[5;10000H", AnsiError::kHugeMove, 4},
  };
  for (const BadArt& c : cases) {
    const auto result = pix::ConvertAnsi(c.bytes);
    EXPECT_EQ(result.error, c.error) << c.what;
    EXPECT_EQ(result.error_offset, c.offset) << c.what;
  }
  // The largest move allowed is taken and clamped; moves up and down undo
  // each other on the growing canvas.
  const auto fine = pix::ConvertAnsi("\x1b[9999B\x1b[9999A\x1b[9999CZ");
  EXPECT_EQ(fine.error, AnsiError::kNone);
  // Down and up by the same 9999 rows ends on row 1, and 9999 to the right stops at column 80. Z
  // is therefore in cell 79 counted from 0, at byte 158.
  EXPECT_EQ(fine.image[2 * 79], 'Z');
}

TEST(FromAnsi, BadInputGetsOneLineNamingTheFile) {
  TempDir dir;
  WriteFile("cut.ans", "\x1b[1;3");
  WriteFile("down.ans", "\x1b[99999999B");
  WriteFile("right.ans", "\x1b[99999999999999999999C");
  ASSERT_TRUE(std::filesystem::create_directory("folder.ans"));
  for (const char* name : {"cut.ans", "down.ans", "right.ans", "missing.ans", "folder.ans"}) {
    const ToolRun run = RunTool({"from-ansi", name, "-o", "out.pix"});
    EXPECT_EQ(run.status, pix::kFailed) << name;
    EXPECT_TRUE(OneLineNaming(run.err, name)) << run.err;
    // All the cases share one directory, and none may write out.pix. That needs the tool to have
    // read and converted the whole input before it makes the output file; otherwise a failure
    // would leave a damaged image, or spoil an older one.
    EXPECT_FALSE(std::filesystem::exists("out.pix")) << name << ": no image is written";
  }
}

TEST(FromAnsi, AHugeFileIsRefusedAfterABoundedRead) {
  TempDir dir;
  // 1 GB of zero bytes, sparse: no end-of-file mark, no SAUCE.
  {
    std::FILE* f = std::fopen("huge.ans", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // Lengthening an empty file spares writing the bytes. 1L << 30 is 1,073,741,824, which still
  // fits where long has 32 bits, as on Windows.
  std::filesystem::resize_file("huge.ans", 1L << 30);
  const ToolRun run = RunTool({"from-ansi", "huge.ans", "-o", "out.pix"});
  EXPECT_EQ(run.status, pix::kFailed);
  EXPECT_TRUE(OneLineNaming(run.err, "huge.ans")) << run.err;
  EXPECT_NE(run.err.find("not ANSI art"), std::string::npos) << run.err;
}

// ---- check ----

TEST(Check, SaysWhetherTheMenuCanUseTheFile) {
  TempDir dir;
  struct Case {
    const char* name;
    long size;  // -1: not made
    int status;
    const char* says;
  };
  // The sizes lie on both sides of the 4,000 bytes the menu reads: one byte fewer is an error, one
  // more is a warning with status 0. The 1-byte file is there for the singular in the message.
  const std::vector<Case> cases = {
      {"exact.pix", 4000, 0, "usable (4,000 bytes)"},
      {"longer.pix", 4001, 0,
       "usable; warning: it has 4,001 bytes where a screen image has 4,000; the menu paints its first 4,000 "
       "bytes as cells; fix: save the picture as 80 x 25 cells, 4,000 bytes (torvanel-pix from-ansi converts "
       "ANSI art)"},
      {"short.pix", 3999, 1, "not usable: only 3,999 bytes"},
      {"tiny.pix", 1, 1, "not usable: only 1 byte;"},
      {"empty.pix", 0, 1, "not usable: only 0 bytes"},
      {"missing.pix", -1, 1, "not usable: missing"},
  };
  for (const Case& c : cases) {
    if (c.size >= 0) WriteFile(c.name, std::string(static_cast<std::size_t>(c.size), '\x1e'));
    const ToolRun run = RunTool({"check", c.name});
    EXPECT_EQ(run.status, c.status) << c.name;
    // rfind() with position 0 tries the start of the text and no other place, so a result of 0
    // means "begins with". The same form is used for message checks in the rest of the tests.
    EXPECT_EQ(run.out.rfind(std::string(c.name) + ": " + c.says, 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
  }
  // What editors put after a picture is no cause for a warning; ANSI art
  // is, named as it was given.
  WriteFile("editor.pix", std::string(4000, ' ') + SauceEnd(5, 40));
  EXPECT_EQ(
      RunTool({"check", "editor.pix"}).out,
      "editor.pix: usable; the 129 bytes after the first 4,000 are its SAUCE record, which the menu never "
      "reads\n");
  WriteFile("eof.pix", std::string(4000, ' ') + "\x1a");
  EXPECT_EQ(RunTool({"check", "eof.pix"}).out,
            "eof.pix: usable; the 1 byte after the first 4,000 is an end-of-file mark, which the menu never "
            "reads\n");
  WriteFile("menu art.ans", AnsiArt());
  const ToolRun art = RunTool({"check", "menu art.ans"});
  // Art in place of a picture is a warning, not an error: the file has more than 4,000 bytes, so
  // the menu can paint something, though not what was meant.
  EXPECT_EQ(art.status, 0);
  const std::string quoted = InQuotes("menu art.ans");
  EXPECT_EQ(art.out.rfind(quoted + ": usable; warning: its SAUCE record says it is ANSI art, it holds ", 0),
            0u)
      << art.out;
  EXPECT_NE(art.out.find("; fix: if it is ANSI art, convert it: torvanel-pix from-ansi " + quoted + " -o " +
                         quoted + "\n"),
            std::string::npos)
      << art.out;

  ASSERT_TRUE(std::filesystem::create_directory("dir.pix"));
  const ToolRun dir_run = RunTool({"check", "dir.pix"});
  EXPECT_EQ(dir_run.status, 1);
  EXPECT_NE(dir_run.out.find("not usable"), std::string::npos);
#ifndef _WIN32
  // Runs where a file of mode 000 really cannot be read. Root, for one, reads it all the same, and
  // the check would then rightly call it usable.
  if (testing_support::NotRefused(testing_support::Forbidden::kReadingMode000).empty()) {
    WriteFile("locked.pix", std::string(4000, ' '));
    ::chmod("locked.pix", 0);
    const ToolRun locked = RunTool({"check", "locked.pix"});
    EXPECT_EQ(locked.status, 1);
    EXPECT_NE(locked.out.find("not usable"), std::string::npos);
  }
#endif
}

// ---- to-ansi and show ----

TEST(ToAnsi, PrintsEachRowInColourEndingWithAReset) {
  TempDir dir;
  Image image = Expected({{1, 1, 'A', 0x1E}, {1, 2, 0xB0, 0x84}, {2, 80, 0x00, 0xF0}});
  // The seven bytes after the picture must not be printed. If they were, the count of 25 rows or
  // the text of the last one would be off.
  WriteFile("s.pix", std::string(image.begin(), image.end()) + "ignored");
  const ToolRun run = RunTool({"to-ansi", "s.pix"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> rows;
  for (std::size_t from = 0; from < run.out.size();) {
    const std::size_t end = run.out.find('\n', from);
    ASSERT_NE(end, std::string::npos);
    rows.push_back(run.out.substr(from, end - from));
    from = end + 1;
  }
  ASSERT_EQ(rows.size(), 25u);
  // The colour sequence is written where the attribute changes, not for every cell, so 78 blanks
  // follow a single one. Each sequence starts with 0 and names everything anew. 0x1E becomes 93
  // and 44, since bright foregrounds use the 90s; 0x84 becomes 31 and 40, with 5 for bit 7.
  EXPECT_EQ(rows[0], "\x1b[0;93;44mA\x1b[0;31;40;5m\u2591\x1b[0;37;40m" + std::string(78, ' ') + "\x1b[0m");
  // The last cell of this row has the code 0, which is printed as a space. A real zero byte would
  // take no column on a terminal and leave the row one cell short.
  EXPECT_EQ(rows[1], "\x1b[0;37;40m" + std::string(79, ' ') + "\x1b[0;30;47;5m \x1b[0m");
  EXPECT_EQ(rows[24], "\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[0m");
}

TEST(ToAnsi, OnAConsoleOfCellsPrintsTheImageItselfOrSaysWhyNot) {
  TempDir dir;
  const Image image = Expected({{1, 1, 'A', 0x1E}, {25, 80, 0xDB, 0x84}});
  WriteFile("s.pix", std::string(image.begin(), image.end()));
  for (const bool can : {true, false}) {
    pix::PixIo io;
    io.out = Scratch();
    io.err = Scratch();
    Image printed{};
    // With this callback set, the image goes to it as cells, and the text output has to stay
    // empty. The cells are stored before the failure is raised, so both rounds can check that the
    // right image was handed over.
    io.print_cells = [&](const Image& cells) {
      printed = cells;
      // The failure leaves the callback, and RunPix must turn it into status 2 and one line that
      // gives this reason, not let it out to its caller.
      if (!can) console::Fail("the console is 60 columns wide");
    };
    const int status = pix::RunPix({"to-ansi", "s.pix"}, io);
    EXPECT_TRUE(printed == image);
    EXPECT_EQ(Drain(io.out), "") << "no text beside the cells";
    const std::string err = Drain(io.err);
    if (can) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(err, "torvanel-pix: cannot print s.pix here: the console is 60 columns wide\n");
    }
  }
}

TEST(Show, HandsTheFirst4000BytesToTheTerminal) {
  TempDir dir;
  const Image image = Expected({{25, 80, 'z', 0x4E}});
  // The extra bytes are cut off before the image is handed over. The short file further down must
  // be refused before the callback is reached, which the count of 0 shows.
  WriteFile("s.pix", std::string(image.begin(), image.end()) + "more");
  const ToolRun run = RunTool({"show", "s.pix"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.shows, 1);
  EXPECT_TRUE(run.shown == image);

  WriteFile("short.pix", std::string(3999, ' '));
  const ToolRun bad = RunTool({"show", "short.pix"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.shows, 0);
  EXPECT_TRUE(OneLineNaming(bad.err, "short.pix")) << bad.err;
}

TEST(Arguments, BadOnesAreUsageErrors) {
  // Besides wrong counts of names, this holds options that exist but belong elsewhere: -o and
  // --utf8 are taken by from-ansi and must be refused by to-ansi, not quietly ignored.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"paint", "x"},
      {"check"},
      {"check", "a", "b"},
      {"to-ansi", "x", "-o", "y"},
      {"from-ansi", "x", "-o"},
      {"check", "-q", "x"},
      {"to-ansi", "--utf8", "x"},
  };
  for (const auto& args : cases) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, pix::kUsage) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(run.out, "");
  }
  const ToolRun unknown = RunTool({"--frobnicate", "x"});
  EXPECT_EQ(unknown.err,
            "torvanel-pix: unknown option '--frobnicate'\n"
            "Try 'torvanel-pix --help' for more information.\n");
  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.out.rfind("torvanel-pix (Torvanel menu) ", 0), 0u) << version.out;
  EXPECT_NE(version.out.find(" the Torvanel menu authors\nLicense MIT"), std::string::npos) << version.out;
  EXPECT_NE(RunTool({"--help"}).out.find("from-ansi"), std::string::npos);
}

TEST(Arguments, TheHelpListsWhatThisBuildHasInItsSystemsWords) {
  const std::string help = RunTool({"--help"}).out;
  // Compares two truths: the help lists to-png exactly when this build can draw, so the line holds
  // with the library and without it.
  EXPECT_EQ(help.find("to-png") != std::string::npos, pix::CanDrawPng()) << help;
  EXPECT_NE(help.find("--strict"), std::string::npos) << help;
#ifdef _WIN32
  EXPECT_EQ(help.find("terminal as"), std::string::npos) << help;
  EXPECT_NE(help.find("paint the image in the console"), std::string::npos) << help;
  EXPECT_EQ(help.find("--posix"), std::string::npos) << help;
#else
  EXPECT_NE(help.find("paint the image in the terminal"), std::string::npos) << help;
#endif
}

// ---- from-ansi on what is not a regular file ----

TEST(FromAnsi, SkipsTheByteOrderMarkOfUtf8Art) {
  TempDir dir;
  // These three bytes are U+FEFF in UTF-8. Were they taken for a character, row 1 would start with
  // a question mark and its text would stand one column further right. The empty message text
  // checks that nothing is said of them either.
  std::string art = "\xEF\xBB\xBF";
  for (int row = 1; row <= 25; ++row) art += "row " + std::to_string(row) + "\n";
  WriteFile("bom.txt", art);
  const ToolRun run = RunTool({"from-ansi", "--utf8", "bom.txt", "-o", "out.pix"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const Image image = AsImage(ReadFile("out.pix"));
  EXPECT_EQ(testing_support::RowText(image, 1, 1, 5), "row 1");
  EXPECT_EQ(testing_support::RowText(image, 25, 1, 6), "row 25");
  // Only at the start: a U+FEFF later on is a character without a glyph.
  WriteFile("late.txt",
            "a\xEF\xBB\xBF"
            "b");
  // The literal above is in two parts because b is also a hexadecimal digit, and the compiler
  // would read it as part of the escape before it. The file holds a, the three bytes of U+FEFF,
  // and b.
  const ToolRun late = RunTool({"from-ansi", "--utf8", "late.txt", "-o", "late.pix"});
  EXPECT_EQ(testing_support::RowText(AsImage(ReadFile("late.pix")), 1, 1, 3), "a?b");
}

#ifndef _WIN32
TEST(FromAnsi, WaitsForTheWriterOfAFifo) {
  // Set up before anything touches the FIFO, since opening or reading one that has no writer can
  // wait without end.
  testing_support::Watchdog watchdog;
  TempDir dir;
  ASSERT_EQ(::mkfifo("art.fifo", 0600), 0);
  // The writer comes a moment after the tool has started to read; it opens
  // without waiting, so that a reader that is gone fails it.
  bool written = false;
  std::thread writer([&written] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody has it open for
    // reading. A tool that gave up during the 300 ms therefore shows as written staying false, and
    // the thread does not hang.
    const int fd = ::open("art.fifo", O_WRONLY | O_NONBLOCK);
    if (fd < 0) return;
    const std::string art = "\x1b[1;33mFIFO\x1a";
    // The text is a few bytes long, so one write() takes it whole, and a smaller count means
    // failure. Its last byte is Ctrl-Z, which ends the art.
    written = ::write(fd, art.data(), art.size()) == static_cast<ssize_t>(art.size());
    ::close(fd);
  });
  const ToolRun run = RunTool({"from-ansi", "art.fifo", "-o", "out.pix"});
  // The join has to come before written is read, as the thread sets it without a lock. It also has
  // to come before the ASSERT: a return from the test with the thread still joinable would end the
  // whole process.
  writer.join();
  EXPECT_TRUE(written) << "the tool did not wait for the writer";
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::RowText(AsImage(ReadFile("out.pix")), 1, 1, 4), "FIFO");
}
#endif

// ---- to-png ----

// (A build with libansilove draws: tests/packaging/pix_to_png.py.)
#ifndef TORVANEL_HAVE_ANSILOVE
TEST(ToPng, WithoutTheLibraryItSaysHowToGetIt) {
  TempDir dir;
  WriteFile("s.pix", std::string(4000, ' '));
  // The input is a good picture of 4,000 bytes, so the lack of the drawing library is the one
  // thing left for the tool to complain about.
  const ToolRun run = RunTool({"to-png", "s.pix", "s.png"});
  EXPECT_EQ(run.status, pix::kFailed);
#ifdef _WIN32
  // Nothing to get on Windows: the build has no to-png.
  EXPECT_EQ(
      run.err,
      "torvanel-pix: to-png is not in the Windows build, which has no library to draw pictures with; show "
      "paints the image in the console, and to-ansi prints it\n");
#else
  EXPECT_NE(run.err.find("apt-get install libansilove-dev"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("ansilove -t bin -c 80 -o s.png s.pix"), std::string::npos) << run.err;
#endif
  EXPECT_FALSE(std::filesystem::exists("s.png"));
}
#endif

// ---- check-disk ----

// A disk the menu takes whole: the picture, six descriptions, and the six
// commands in both forms.
void MakeReadyDisk() {
  // Writes into the current directory, so callers go into the disk's directory first. The cases
  // below spoil one thing each in a disk that is otherwise without fault, which is why they can
  // expect a single line in the report.
  WriteFile("SCREEN.PIX", std::string(4000, '\x1e'));
  for (int item = 1; item <= 6; ++item) {
    const std::string key = std::to_string(item);
    WriteFile(key + ".TXT", "Item " + key + "\r\n");
    // Shell scripts need LF alone, while the descriptions and the batch files get CR LF. A newly
    // written file is not executable, so the mode is set after it on POSIX systems.
    WriteFile(key, "#!/bin/sh\necho item " + key + "\n");
#ifndef _WIN32
    ::chmod(key.c_str(), 0755);
#endif
    WriteFile(key + ".BAT", "@echo off\r\necho item " + key + "\r\n");
  }
}

std::string Lines(int count, const std::string& end) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + end;
  return text;
}

// One way to spoil a ready disk, with what the check must say of it and, where a key is given,
// what the menu or the item command must then do. The two are held against each other, so the
// check cannot drift away from the programs it speaks for.
struct BrokenDisk {
  const char* what;
  std::function<void()> breaks;
  // The status check-disk must give: 0 for a ready disk or a warning, 1 for an error. The menu run
  // on the same disk must end with the same number.
  int status;
  std::string line;  // the report's one line about it ("" for none)
  // The key that shows the menu failing, or not, as the check says
  // (' ': none to press; 'M': the picture, read on leaving the offers).
  char key = ' ';
  // What the menu then shows: `text` at (row, column) of the screen as it
  // waits for a key (the picture, or the item's panel); none when empty.
  int row = 0;
  int column = 1;
  std::string text = {};
  // An item command: the key's command line is run by torvanel-command as
  // the menu runs it, and fails exactly when the check says so, saying
  // `says` (POSIX).
  bool command = false;
  std::string says = {};
};

std::vector<BrokenDisk> BrokenDisks() {
  namespace fs = std::filesystem;
  // The name and the bytes are captured by value: the functions made here are called after
  // BrokenDisks() has returned, when references to its locals would be dead.
  const auto write = [](std::string name, std::string bytes) {
    return [name, bytes] { WriteFile(name, bytes); };
  };
  const auto remove = [](std::string name) { return [name] { fs::remove(name); }; };
  const std::string ends = " would end the menu on its error screen; fix: ";
  // Some lengths are worked out to fit. "ESC[1;33mMENU" is 11 bytes, so 3,989 blanks make exactly
  // 4,000 and leave the sequence as the one fault. 76 x and TAIL end at column 80, so just TAIL is
  // cut. The art begins ESC [ 0 m ESC [ 2 J, and painted as cells every second byte is a colour,
  // which leaves ESC, 0, ESC, 2 to be seen.
  std::vector<BrokenDisk> cases = {
      {"ready", [] {}, 0, "", 'M'},
      {"picture missing", remove("SCREEN.PIX"), 1,
       "SCREEN.PIX: error: missing; the menu would make it empty and end on its error screen; fix: draw",
       'M'},
      {"picture short", write("SCREEN.PIX", std::string(3999, ' ')), 1,
       "SCREEN.PIX: error: 3,999 bytes, a menu picture needs 4,000; the menu would end on its error screen "
       "after "
       "its loading line; fix: save all 4,000 bytes",
       'M'},
      {"picture empty", write("SCREEN.PIX", ""), 1,
       "SCREEN.PIX: error: empty, a menu picture needs 4,000 bytes; the menu", 'M'},
      {"picture an editor's .BIN with its SAUCE record",
       write("SCREEN.PIX", std::string(4000, '\x1e') + SauceEnd(5, 40)), 0, "", 'M'},
      {"picture longer", write("SCREEN.PIX", std::string(4128, ' ')), 0,
       "SCREEN.PIX: warning: it has 4,128 bytes where a screen image has 4,000; the menu paints its first "
       "4,000 bytes as cells; fix: save the picture as 80 x 25 cells, 4,000 bytes",
       'M'},
      {"picture that is ANSI art", write("SCREEN.PIX", AnsiArt()), 0,
       "SCREEN.PIX: warning: its SAUCE record says it is ANSI art, it holds 402 ANSI escape sequences (the "
       "first, ESC[0m, at byte 0) and it has 17,100 bytes before its SAUCE record where a screen image has "
       "4,000; "
       "the menu paints its first 4,000 bytes as cells, escape sequences and all; fix: if it is ANSI art, "
       "convert it: torvanel-pix from-ansi SCREEN.PIX -o SCREEN.PIX",
       'M', 1, 1,
       "\x1b"
       "0"
       "\x1b"
       "2"},
      {"picture of 4,000 bytes holding escape sequences",
       write("SCREEN.PIX", "\x1b[1;33mMENU" + std::string(3989, ' ')), 0,
       "SCREEN.PIX: warning: it holds 1 ANSI escape sequence (the first, ESC[1;33m, at byte 0); the menu "
       "paints its first 4,000 bytes as cells, escape sequences and all; fix: if it is ANSI art, convert it: "
       "torvanel-pix from-ansi SCREEN.PIX -o SCREEN.PIX",
       'M'},
      {"picture a directory", [] { fs::remove("SCREEN.PIX"), fs::create_directory("SCREEN.PIX"); }, 1,
       "SCREEN.PIX: error: a directory, not a file; the menu would end on its error screen after its loading "
       "line; fix: make it a file, not a directory",
       'M'},
      {"names in any letter case",
       [] {
         // Afterwards neither file goes by its upper-case name, yet the check must call the disk
         // ready and the menu must run. Both therefore have to look names up without regard to
         // letter case, also on a file system that tells the cases apart.
         fs::rename("SCREEN.PIX", "screen.pix");
         fs::rename("2.TXT", "2.txt");
       },
       0, "", '2'},
      {"description missing", remove("5.TXT"), 1,
       "5.TXT: error: missing; key 5" + ends + "write it, even for an item with no program", '5'},
      {"description empty", write("2.TXT", ""), 1,
       "2.TXT: error: no line to read (empty, or ended by Ctrl-Z); key 2" + ends + "write at least one line",
       '2'},
      {"description that starts with Ctrl-Z", write("2.TXT", "\x1atext\r\n"), 1,
       "2.TXT: error: no line to read", '2'},
      {"description a directory", [] { fs::remove("3.TXT"), fs::create_directory("3.TXT"); }, 1,
       "3.TXT: error: a directory, not a file; key 3" + ends + "make it a file", '3'},
      {"description in UTF-8", write("1.TXT", "Price: \u00a310\r\n"), 0,
       "1.TXT: warning: looks like UTF-8 (\"\u00a310\" shows as \"\u252c\u00fa10\"); the menu shows code "
       "page "
       "437; fix: iconv -f UTF-8 -t CP437//TRANSLIT 1.TXT > 1.TXT.new && mv 1.TXT.new 1.TXT",
       '1'},
      {"description with a byte order mark", write("1.TXT", "\xEF\xBB\xBFText\r\n"), 0,
       "1.TXT: warning: looks like UTF-8 (it starts with a byte order mark, shown as "
       "\"\u2229\u2557\u2510\")"},
      {"description with line feeds alone", write("1.TXT", "one\ntwo\n"), 0,
       "1.TXT: warning: line feeds without carriage returns; the menu shows the lines as one long line, line "
       "feeds as \"\u25d9\"; fix: sed -i 's/\\r*$/\\r/' 1.TXT, which ends every line in CR LF whatever it "
       "ended in",
       '1', 2, 3, "one\ntwo\n"},
      {"description with mixed line ends", write("2.TXT", "one\r\ntwo\nthree\r\nfour\nfive\r\n"), 0,
       "2.TXT: warning: line feeds without carriage returns end 2 lines, among lines ended by CR LF; the "
       "menu "
       "joins each such line to the next, line feeds as \"\u25d9\"; fix: sed -i 's/\\r*$/\\r/' 2.TXT",
       '2', 3, 3, "two\nthree"},
      {"description with CR CR LF", write("3.TXT", "one\r\r\ntwo\r\r\n"), 0,
       "3.TXT: warning: line 1 ends in CR CR LF, which the panel shows as the line and an empty one after it "
       "(2 such lines in all); fix: sed -i 's/\\r*$/\\r/' 3.TXT",
       '3', 4, 3, "two"},
      {"description in code page 437",
       write("1.TXT",
             "Price: \x9c"
             "10, caf\x82\r\n"),
       0, "", '1'},
      {"line past column 76", write("1.TXT", "intro\r\n" + std::string(76, 'x') + "TAIL\r\n"), 0,
       "1.TXT: warning: line 2 runs to column 80, past the panel's 76, so \"TAIL\" is cut; fix: end lines by "
       "column 76",
       '1'},
      {"only blanks past column 76", write("1.TXT", std::string(76, 'x') + "    \r\n"), 0, ""},
      {"lines past line 23", write("1.TXT", Lines(26, "\r\n")), 0,
       "1.TXT: warning: 26 lines, past the panel's 23, so lines 24 to 26 are not shown (from \"line 24\"); "
       "fix: "
       "say it in 23 lines",
       '1'},
      {"only blank lines past line 23", write("1.TXT", Lines(23, "\r\n") + "\r\n  \r\n"), 0, ""},
      {"text after Ctrl-Z is never read", write("1.TXT", "one\r\n\x1a" + Lines(30, "\n") + "\t"), 0, ""},
      {"control bytes", write("4.TXT", "name\tsize\r\n\x1b[1mbold\r\n"), 0,
       "4.TXT: warning: line 1 holds byte 9 (a tab), which the panel shows as the glyph \"\u25cb\" (2 such "
       "bytes "
       "in all); fix: use spaces",
       '4'},
      {"Windows command missing", remove("4.BAT"), 1,
       "4.BAT: error: missing; on Windows cmd.exe says \"'4' is not recognized as an internal or external "
       "command\" when item 4 is extracted"},
      {"Windows command as .CMD", [] { fs::rename("4.BAT", "4.cmd"); }, 0, ""},
      {"Windows command with line feeds alone", write("4.BAT", "@echo off\necho four\n"), 0,
       "4.BAT: warning: line feeds without carriage returns; cmd.exe may then miss the labels of goto and "
       "call"},
  };
#ifndef _WIN32
  const auto script = [](std::string name, std::string text) {
    return [name, text] {
      fs::remove(name);
      WriteFile(name, text);
      ::chmod(name.c_str(), 0755);
    };
  };
  const std::string bad = "torvanel-command says \"Bad command or file name\" when item ";
  // Turns a case into one for an item command: it is run through torvanel-command and not through
  // the menu, and what it writes to standard error must hold the given words.
  const auto command = [](BrokenDisk c, char key, std::string says = {}) {
    c.key = key;
    c.command = true;
    c.says = std::move(says);
    return c;
  };
  const auto link = [](std::string name, std::string target) {
    return [name, target] {
      // The link takes the place of a file that MakeReadyDisk() wrote, and create_symlink() fails
      // when the name is taken. With name and target the same, the link leads to itself, which
      // makes the loop.
      fs::remove(name);
      fs::create_symlink(target, name);
    };
  };
  // The cases are chosen by where the failure arises: the file is passed by while searching, the
  // system cannot start it, env cannot find what it names, or the shell stumbles over its lines.
  // Each has words of its own, so the check must tell them apart. The cases that work guard
  // against warning too often.
  const std::vector<BrokenDisk> posix = {
      command({"ready commands", [] {}, 0, ""}, '4'),
      command(
          {"command not executable", [] { ::chmod("3", 0644); }, 1,
           "3: error: not executable; torvanel-command passes it by and says \"Bad command or file name\", "
           "as for a missing command; fix: chmod +x 3"},
          '3', "Bad command or file name"),
      command(
          {"command missing", remove("6"), 1, "6: error: missing; " + bad + "6 is extracted; fix: write it"},
          '6', "Bad command or file name"),
      command({"command a directory", [] { fs::remove("5"), fs::create_directory("5"); }, 1,
               "5: error: a directory; " + bad + "5 is extracted; fix: make it an executable file"},
              '5', "Bad command or file name"),
      command({"command with DOS line ends", script("1", "#!/bin/sh\r\necho one\r\n"), 1,
               "1: error: its first line ends in a carriage return, so the system looks for the interpreter "
               "\"/bin/sh\" with a CR after it; torvanel-command says \"Cannot run 1: No such file or "
               "directory\"; fix: end its lines with LF alone: sed -i 's/\\r$//' 1"},
              '1', "Cannot run 1: No such file or directory"),
      command({"command with LF on its #! line and CR LF after",
               script("2", "#!/bin/sh\nif true; then\r\n  echo two\r\nfi\r\n"), 1,
               "2: error: its lines after the first end in CR LF, and the shell takes each CR as part of its "
               "line, so its commands fail (\"Syntax error\", or names with a CR at the end); fix: end its "
               "lines with LF alone: sed -i 's/\\r$//' 2"},
              '2', "Syntax error"),
      command(
          {"command whose #! line gives an argument that ends in CR",
           script("2", "#!/usr/bin/env sh\r\necho two\r\n"), 1,
           "2: error: its first line ends in a carriage return, which the system gives /usr/bin/env as part "
           "of its argument \"sh\", so the command fails; fix: end its lines with LF alone"},
          '2', "No such file or directory"),
      command({"command whose interpreter is missing", script("3", "#!/nonexistent/sh\necho\n"), 1,
               "3: error: its first line names the interpreter \"/nonexistent/sh\", which is not there; "
               "torvanel-command says \"Cannot run 3: No such file or directory\""},
              '3', "Cannot run 3: No such file or directory"),
      command(
          {"command run through env by a name that is not on PATH",
           script("4", "#!/usr/bin/env torvanel-no-such-shell\necho four\n"), 1,
           "4: error: its first line runs \"torvanel-no-such-shell\" through /usr/bin/env, and no program "
           "of that name is on PATH here; env says \"torvanel-no-such-shell: No such file or directory\" "
           "when item 4 is extracted; fix: name an interpreter that is there, such as #!/bin/sh"},
          '4', "No such file or directory"),
      command(
          {"command run through env by a name on PATH", script("4", "#!/usr/bin/env sh\necho four\n"), 0, ""},
          '4'),
      command({"command run through env -S", script("4", "#!/usr/bin/env -S sh -e\necho four\n"), 0, ""},
              '4'),
      command({"command without #!", script("2", "echo two\n"), 1,
               "2: error: neither a program nor a script that starts with #!; torvanel-command says \"Cannot "
               "run 2: Exec format error\"; fix: start it with a line such as #!/bin/sh"},
              '2', "Cannot run 2: Exec format error"),
      command({"command a program", [] { fs::remove("2"), fs::copy_file("/bin/true", "2"); }, 0, ""}, '2'),
      command({"command a symbolic link in a loop", link("3", "3"), 1,
               "3: error: a symbolic link that leads round in a loop; " + bad +
                   "3 is extracted; fix: put the command itself in place of the link"},
              '3', "Bad command or file name"),
      command({"command a symbolic link out of the disk", link("2", "/bin/true"), 0,
               "2: warning: a symbolic link to /"},
              '2'),
      // (Windows' file names ignore letter case.)
      {"descriptions whose names differ only in letter case", write("2.txt", "Lower case\r\n"), 0,
       "2.TXT: warning: 2.txt beside it differs only in letter case; the menu reads 2.TXT, and a copy on a "
       "system that ignores letter case (Windows, a FAT disk) keeps only one of them; fix: remove 2.txt",
       '2', 2, 3, "Item 2"},
      {"description a symbolic link in a loop", link("3.TXT", "3.TXT"), 1,
       "3.TXT: error: Too many levels of symbolic links; key 3" + ends +
           "put the file itself in place of the link, which leads round in a loop",
       '3'},
      {"description a symbolic link out of the disk",
       [] {
         // One level up is still inside the temporary directory, so the file goes away with it,
         // but it is outside the disk. That is what the warning is about: the link works here, as
         // the menu shows, while a copy of the disk would lack the text.
         WriteFile("../elsewhere.txt", "Elsewhere\r\n");
         fs::remove("5.TXT");
         fs::create_symlink("../elsewhere.txt", "5.TXT");
       },
       0, "5.TXT: warning: a symbolic link to /", '5', 2, 3, "Elsewhere"},
      {"description a symbolic link inside the disk",
       [] {
         // The opposite of the case before: the target is relative and lies beside the link, so it
         // travels with the disk and nothing is reported.
         fs::rename("5.TXT", "five.txt");
         fs::create_symlink("five.txt", "5.TXT");
       },
       0, "", '5', 2, 3, "Item 5"},
      {"disk made for Windows alone",
       [] {
         for (const char* name : {"1", "2", "3", "4", "5", "6"}) fs::remove(name);
       },
       1,
       ".: error: the commands 1 to 6 are all missing (the disk has the Windows commands alone); "
       "torvanel-command says \"Bad command or file name\" when any item is extracted; fix: write them, "
       "even for items with no program (ones that say so), or check a disk made for Windows alone with "
       "--windows"},
      {"command only on PATH",
       [] {
         // The test's PATH starts with bin, so torvanel-command would find bin/6 and run it, while
         // the check still calls the disk not ready. As the two differ here by design, the case
         // gives no key and the command is not tried.
         fs::remove("6");
         fs::create_directory("bin");
         WriteFile("bin/6", "#!/bin/sh\n");
         ::chmod("bin/6", 0755);
       },
       1,
       "6: error: not on the disk; torvanel-command runs bin/6 from PATH here, which readers will not have"},
  };
  cases.insert(cases.end(), posix.begin(), posix.end());
  // (Root reads any file.)
  if (::geteuid() != 0) {
    cases.push_back(
        {"description unreadable", [] { ::chmod("5.TXT", 0); }, 1,
         "5.TXT: error: Permission denied; key 5" + ends + "make it a readable file: chmod a+r 5.TXT", '5'});
  }
#endif
  return cases;
}

#ifdef _WIN32
constexpr char kReady[] = ".: ready for the menu (SCREEN.PIX, 1.TXT to 6.TXT, commands 1.BAT to 6.BAT)";
#else
// The summary line of a disk without findings, with no line feed at its end; a comparison with the
// whole output has to add one.
constexpr char kReady[] =
    ".: ready for the menu (SCREEN.PIX, 1.TXT to 6.TXT, commands 1 to 6 and 1.BAT to 6.BAT)";
#endif

#ifndef _WIN32
struct CommandRun {
  int status = -1;
  std::string err;
};

// The item's command line run as the menu runs it, by torvanel-command in
// the disk's directory.
CommandRun RunItemCommand(char key) {
  const std::string line = std::string(1, key) + " c:\\x";
  const pid_t pid = fork();
  // The child leaves by _exit(), so it does not write out the buffers it inherited from the test
  // program or run its exit handlers. 99 and 98 stand for files that could not be opened and a
  // program that could not be started.
  if (pid == 0) {
    const int out = open("/dev/null", O_WRONLY);
    // The messages go beside the disk and not into it, so that running a command adds no file to
    // the directory under test. The file is emptied on each run.
    const int err = open("../command.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(99);
    dup2(out, 1);
    dup2(err, 2);
    // The end of the arguments is cast because a bare nullptr or 0 is not sure to pass as a char
    // pointer in a variable argument list. The call returns just when it fails.
    execl(TORVANEL_COMMAND, TORVANEL_COMMAND, "/C", line.c_str(), static_cast<char*>(nullptr));
    _exit(98);
  }
  CommandRun run;
  int status = 0;
  // Waiting first makes sure that the child has written all its messages before the file is read.
  // A child ended by a signal has no exit status and is given -1, which counts as failed.
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadFile("../command.err");
  return run;
}
#endif

TEST(CheckDisk, EachBrokenDiskGetsItsLineAndTheMenuAgrees) {
  for (const BrokenDisk& c : BrokenDisks()) {
    SCOPED_TRACE(c.what);
    // The disk is a directory of its own, with room around it.
    TempDir dir;
    std::filesystem::create_directory("disk");
    std::filesystem::current_path("disk");
    MakeReadyDisk();
    // Runs inside the disk's directory, after the whole disk is there, so the case's relative
    // names, and those that start with "..", mean what they say.
    c.breaks();
    // PATH for the one case that puts a command there, and the system's
    // programs; no other finds any.
    ScopedEnv path("PATH", "bin:/usr/bin:/bin");
    const ToolRun run = RunTool({"check-disk"});
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines;
    // Splits the report into lines. A last line without a line feed is kept as well: find() gives
    // npos, substr() then takes the rest, and from becomes npos, which ends the loop.
    for (std::size_t from = 0; from < run.out.size();) {
      const std::size_t end = run.out.find('\n', from);
      lines.push_back(run.out.substr(from, end - from));
      from = end == std::string::npos ? end : end + 1;
    }
    // ASSERT, since back() on an empty list is undefined. The last line is the summary, and what
    // stands before it are the findings.
    ASSERT_FALSE(lines.empty());
    const std::string summary = lines.back();
    lines.pop_back();
    if (c.line.empty()) {
      EXPECT_TRUE(lines.empty()) << run.out;
      EXPECT_EQ(summary, kReady) << run.out;
    } else {
      EXPECT_EQ(lines.size(), 1u) << run.out;
      // The EXPECT above does not stop the test, so the list may be empty here. The condition
      // keeps the index off an empty list and gives a value that fails.
      EXPECT_EQ(lines.empty() ? std::string::npos : lines[0].rfind(c.line, 0), 0u) << run.out;
      EXPECT_EQ(summary.rfind(c.status == 0 ? ".: ready for the menu" : ".: not ready: 1 error", 0), 0u)
          << summary;
    }
    // The check reads, and writes nothing: a missing picture stays missing.
    if (std::string(c.what) == "picture missing") {
      EXPECT_FALSE(std::filesystem::exists("SCREEN.PIX"));
    }
    if (c.key == ' ') continue;
    if (c.command) {
#ifndef _WIN32
      // The command, run as the menu runs it: it fails exactly when the
      // check says so, and as it says.
      const CommandRun run = RunItemCommand(c.key);
      // In this block run is the command's own run and no longer that of the check; c.status is
      // still what the check was expected to give. The two are compared as failed or not, because
      // the exit numbers of a shell or of env differ from the tool's.
      EXPECT_EQ(run.status != 0, c.status != 0) << run.status << ": " << run.err;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
#endif
      continue;
    }
    // The menu itself, with the same key: the error screen exactly when
    // the check says so.
    console::VirtualConsole vc;
    vc.Pause().Keys(" M");
    // The picture is read before any item can be chosen, so its cases, marked M, need no further
    // key. For the others the item's key opens the panel, where the description is read.
    if (c.key != 'M') vc.Pause().Keys(std::string(1, c.key)).Pause().Keys("N");
    vc.Pause().Keys("q");
    const console::RunResult menu = testing_support::RunProgram(vc, app::RunMenu);
    EXPECT_TRUE(menu.ended);
    EXPECT_EQ(menu.status, c.status) << menu.failure.what;
    if (!c.text.empty()) {
      // What the check warned of is what the menu shows.
      const bool shown = std::any_of(vc.waits().begin(), vc.waits().end(), [&c](const Image& screen) {
        // Looks through all the screens on which the menu waited for a key, since the text stands
        // on just some of them. RowText() takes the first and the last column: the 8 characters of
        // the case with line feeds alone start at column 3 and end at column 10.
        return testing_support::RowText(screen, c.row, c.column,
                                        c.column + static_cast<int>(c.text.size()) - 1) == c.text;
      });
      EXPECT_TRUE(shown) << "the menu does not show \"" << c.text << "\" on row " << c.row;
    }
  }
}

#ifdef _WIN32
// The platform as a value, for use inside tables and conditions where an #ifdef would break up the
// expression.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The separator of the system's paths.
#ifdef _WIN32
constexpr char kSeparator[] = "\\";
#else
constexpr char kSeparator[] = "/";
#endif

TEST(CheckDisk, NamesTheFilesOfTheDirectoryGivenAndItsForms) {
  TempDir dir;
  namespace fs = std::filesystem;
  ASSERT_TRUE(fs::create_directory("my disk"));
  // The disk is made from within and checked from outside, because the messages must then carry
  // the directory in front of the file name. The blank in the name makes the tool quote it.
  fs::current_path("my disk");
  MakeReadyDisk();
  fs::remove("5.TXT");
  fs::current_path("..");
  const ToolRun run = RunTool({"check-disk", "my disk"});
  EXPECT_EQ(run.status, 1);
  // In the system's quotes, with its separator.
  EXPECT_EQ(run.out,
            InQuotes(std::string("my disk") + kSeparator + "5.TXT") +
                ": error: missing; key 5 would end the menu on its error screen; fix: write it, even for "
                "an item with no program (\"No program on this disk.\")\n" +
                InQuotes("my disk") + ": not ready: 1 error\n");
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir.path())) << "the directory is left as it was";
  // --windows checks only the Windows form, which has no commands now:
  // one line says so for all six.
  for (int item = 1; item <= 6; ++item) fs::remove("my disk/" + std::to_string(item) + ".BAT");
  const ToolRun windows = RunTool({"check-disk", "--windows", "my disk"});
  // The three lines are the description that is still gone, one line for the six commands, and the
  // summary. Six single lines for the commands would make eight.
  EXPECT_EQ(std::count(windows.out.begin(), windows.out.end(), '\n'), 3) << windows.out;
  EXPECT_NE(
      windows.out.find("\n" + InQuotes("my disk") +
                       ": error: the commands 1.BAT to 6.BAT are all missing; on Windows cmd.exe says "
                       "\"'1' is not recognized as an internal or external command\", and so on, when any "
                       "item is extracted; fix: write them, even for items with no program (ones that say "
                       "so)\n"),
      std::string::npos)
      << windows.out;
#ifndef _WIN32
  // Without .BAT files the POSIX form alone is checked.
  WriteFile("my disk/5.TXT", "Five\r\n");
  // With the description back and no .BAT file left, the tool has to work out for itself that the
  // disk is for POSIX systems: no option is given, and the summary names the commands 1 to 6
  // alone.
  EXPECT_EQ(RunTool({"check-disk", "my disk"}).out,
            "'my disk': ready for the menu (SCREEN.PIX, 1.TXT to 6.TXT, commands 1 to 6)\n");
  EXPECT_EQ(RunTool({"check-disk", "--posix", "--windows", "my disk"}).status, pix::kUsage);
#endif
  const ToolRun nowhere = RunTool({"check-disk", "nowhere"});
  // A directory that is not there is a mistake in the call and not a faulty disk, so the status
  // differs from the 1 of a disk that is not ready.
  EXPECT_EQ(nowhere.status, pix::kUsage);
  EXPECT_TRUE(OneLineNaming(nowhere.err, "cannot use nowhere as the disk's directory: ")) << nowhere.err;
}

TEST(CheckDisk, StrictMakesWarningsFail) {
  TempDir dir;
  MakeReadyDisk();
  // A line of 80 characters runs 4 past the panel's 76. That is a single warning and no error, the
  // one kind of finding that --strict treats differently.
  WriteFile("4.TXT", std::string(80, 'x') + "\r\n");
  const ToolRun usual = RunTool({"check-disk"});
  EXPECT_EQ(usual.status, 0);
  EXPECT_NE(usual.out.find(", with 1 warning\n"), std::string::npos) << usual.out;
  const ToolRun strict = RunTool({"check-disk", "--strict"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(
      strict.out.find("\n.: not ready with --strict: 1 warning (the menu would run, but show something as "
                      "it was not meant)\n"),
      std::string::npos)
      << strict.out;
  // A disk without a warning is ready either way; errors fail either way.
  WriteFile("4.TXT", "Four\r\n");
  EXPECT_EQ(RunTool({"check-disk", "--strict"}).status, 0);
  std::filesystem::remove("4.TXT");
  EXPECT_EQ(RunTool({"check-disk", "--strict"}).status, 1);
  // The option belongs to check-disk. Plain check must refuse it, or a caller would believe that
  // warnings count there too.
  EXPECT_EQ(RunTool({"check", "--strict", "SCREEN.PIX"}).status, pix::kUsage);
}

#ifndef _WIN32
TEST(CheckDisk, AFileSystemThatLetsNoProgramRunIsToldOnceNotAsChmod) {
  // (tests/scripts/noexec_disk.sh tries a disk on a real noexec mount.)
  TempDir dir;
  MakeReadyDisk();
  ::chmod("6", 0644);  // still to be made executable, wherever the disk goes
  // Calls the library and not the tool, because the answer to whether programs may run can be set
  // here. A real file system that forbids it would need a mount.
  pix::DiskCheck check;
  check.forms = pix::CommandForms::kPosix;
  check.programs_may_run = [] { return false; };
  const pix::DiskReport report = pix::CheckDisk(check);
  std::vector<std::string> lines;
  for (const pix::DiskFinding& finding : report.findings) lines.push_back(finding.line);
  // The six commands share one line about the file system, and command 6 has one more of its own,
  // as its mode would still be wrong after the disk is copied elsewhere. ASSERT, because both
  // entries are indexed next.
  ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
  EXPECT_EQ(
      lines[0],
      ".: error: its file system does not let programs run (it is mounted noexec), so torvanel-command says "
      "\"Cannot run 1: its file system does not let programs run (it is mounted noexec)\", and so on, when "
      "any item is extracted; fix: copy the disk to a directory where programs may run (one in your home "
      "directory, say), or mount it without noexec");
  EXPECT_EQ(lines[1].rfind("6: error: not executable;", 0), 0u) << lines[1];
  EXPECT_EQ(report.errors(), 2);
  // Where programs may run, the same disk has the one command to mend.
  check.programs_may_run = [] { return true; };
  EXPECT_EQ(pix::CheckDisk(check).findings.size(), 1u);
}

TEST(CheckDisk, TheFixesItGivesMendTheDisk) {
  namespace fs = std::filesystem;
  TempDir dir;
  MakeReadyDisk();
  WriteFile("SCREEN.PIX", AnsiArt());
  // This file has two faults, bare line feeds and a CR CR LF, so it gets two findings, and the
  // same sed command is run on it twice. That is harmless: the command takes off all the carriage
  // returns at a line's end and puts one back.
  WriteFile("1.TXT", "one\ntwo\r\nthree\r\r\nfour\n");
  WriteFile("2.TXT", "one\r\r\ntwo\r\r\n");
  WriteFile("4.BAT", "@echo off\r\necho four\nexit /b\n");
  WriteFile("3", "#!/bin/sh\nif true; then\r\n  echo three\r\nfi\r\n");
  const ToolRun before = RunTool({"check-disk"});
  EXPECT_EQ(before.status, 1) << before.out;
  // Each line's fix, run as the author would run it.
  std::size_t fixes = 0;
  for (std::size_t from = 0; from < before.out.size();) {
    const std::size_t end = before.out.find('\n', from);
    const std::string line = before.out.substr(from, end - from);
    from = end + 1;
    const std::size_t at = line.find("; fix: ");
    // The summary line gives no advice and is passed over.
    if (at == std::string::npos) continue;
    std::string fix = line.substr(at + 7);
    // Peels the command out of the sentence. Seven characters are the marker itself. A tail such
    // as ", which ends every line in CR LF" is cut off, and then the words before sed or
    // torvanel-pix. If neither is there, substr() throws and the test fails.
    fix = fix.substr(0, fix.find(", which"));
    fix = fix.substr(fix.find("sed -i") != std::string::npos ? fix.find("sed -i") : fix.find("torvanel-pix"));
    SCOPED_TRACE(fix);
    if (fix.rfind("torvanel-pix ", 0) == 0) {
      std::vector<std::string> args;
      // Thirteen is the length of "torvanel-pix " with its blank. The rest is split at single
      // blanks without regard to quotes, which will do because the names used here hold none.
      // min() turns the npos after the last word into the end of the text.
      for (std::size_t word = 13; word < fix.size();) {
        const std::size_t space = std::min(fix.find(' ', word), fix.size());
        args.push_back(fix.substr(word, space - word));
        word = space + 1;
      }
      // For the picture the advice names SCREEN.PIX as both input and output, so this also shows
      // that the art is read in full before the file is written over.
      EXPECT_EQ(RunTool(args).status, 0);
    } else {
      EXPECT_EQ(std::system(fix.c_str()), 0);
    }
    ++fixes;
  }
  // Five files were spoiled, and 1.TXT counts twice. The number guards the loop above: if the
  // wording of the messages changed and no advice were found, nothing would have been tried.
  EXPECT_EQ(fixes, 6u) << before.out;
  const ToolRun after = RunTool({"check-disk"});
  EXPECT_EQ(after.status, 0);
  EXPECT_EQ(after.out, std::string(kReady) + "\n");
  EXPECT_EQ(ReadFile("1.TXT"), "one\r\ntwo\r\nthree\r\nfour\r\n");
  EXPECT_EQ(ReadFile("2.TXT"), "one\r\ntwo\r\n");
  EXPECT_EQ(ReadFile("4.BAT"), "@echo off\r\necho four\r\nexit /b\r\n");
  EXPECT_EQ(ReadFile("3"), "#!/bin/sh\nif true; then\n  echo three\nfi\n");
}
#endif

#ifndef _WIN32
// (Windows has no device that is always full.)
TEST(Output, AFullDeviceIsAnErrorWithAMessage) {
  TempDir dir;
  WriteFile("s.pix", std::string(4000, ' '));
  WriteFile("a.ans", "art");
  const std::vector<std::vector<std::string>> cases = {
      {"--help"}, {"--version"}, {"check", "s.pix"}, {"to-ansi", "s.pix"}, {"from-ansi", "a.ans"},
  };
  for (const auto& args : cases) {
    // RunTool() leaves a file that it is given open, so it is closed here. Writes to this device
    // fail for lack of space, but stdio buffers small output and the error may first show when the
    // buffer is flushed. The tool has to flush before it settles its status.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    const ToolRun run = RunTool(args, false, full);
    std::fclose(full);
    EXPECT_EQ(run.status, pix::kFailed) << args[0];
    EXPECT_EQ(run.err, "torvanel-pix: write error: No space left on device\n") << args[0];
  }
}
#endif

// ---- Hostile names ----

// Names that would send the terminal sequences of their own, each with
// the form every message must show it in.
struct HostileName {
  const char* what;
  std::string name;
  std::string shown;
};

// Each control byte is shown as a backslash and three octal digits: ESC 0x1B is 033, BEL 007, line
// feed 012, DEL 177. The code point U+009B, which some terminals take for ESC [, is the bytes C2
// 9B, or 302 233. Some literals are split because the 3 that follows would be read as part of the
// hexadecimal escape.
std::vector<HostileName> HostileNames() {
  return {
      {"a window title", "\x1b]0;owned\x07x", InQuotes("\\033]0;owned\\007x")},
      {"a colour", "\x1b[31mred", InQuotes("\\033[31mred")},
      {"CSI in UTF-8",
       "\xc2\x9b"
       "31mx",
       InQuotes("\\302\\23331mx")},
      {"a lone C1 byte",
       "\x9b"
       "31mx",
       InQuotes("\\23331mx")},
      {"a line feed", "two\nlines", InQuotes("two\\012lines")},
      {"a carriage return", "back\rx", InQuotes("back\\015x")},
      {"DEL", "del\x7fx", InQuotes("del\\177x")},
  };
}

// Text fit for a terminal: lines of UTF-8 text with no control character.
bool FitForATerminal(const std::string& text) {
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    const std::string line = text.substr(from, end - from);
    // A line is fit when the console's own display form leaves it unchanged, which means that
    // nothing had to be escaped. Line feeds are taken out first as they rightly end messages. A
    // raw one inside a name would thus pass here; the search for the shown name in the test below
    // is what catches it.
    if (console::Shown(line) != line) return false;
    from = end + 1;
  }
  return true;
}

TEST(HostileNames, EveryMessageOfEveryCommandShowsTheirControlBytesAsOctal) {
  namespace fs = std::filesystem;
  for (const HostileName& h : HostileNames()) {
    SCOPED_TRACE(h.what);
    TempDir dir;
    WriteFile("art.ans", "\u2554\u2550\u2557\r\n");  // warned of as UTF-8
    struct Run {
      std::vector<std::string> args;
      bool names_it;  // a message names the file
    };
    // At this point nothing exists under the name, so these are messages about missing files. For
    // to-png it depends on the build: without the library the POSIX message suggests a command
    // holding both names, the Windows one holds neither, and a build that draws complains of the
    // missing input and not of the output.
    std::vector<Run> runs = {
        {{"check", h.name}, true},
        {{"show", h.name}, true},
        {{"to-ansi", h.name}, true},
        {{"to-png", h.name, "out.png"}, pix::CanDrawPng() || !kWindows},
        {{"to-png", "missing.pix", h.name}, !pix::CanDrawPng() && !kWindows},
        {{"from-ansi", h.name, "-o", "out.pix"}, true},
        {{"from-ansi", "art.ans", "-o", "missing/" + h.name}, true},
        {{"check-disk", h.name}, true},
    };
#ifndef _WIN32
    // Files and a disk under the name: what is said of them when they are
    // there. (Windows holds no such names.)
    fs::create_directory("there");
    // One byte too many makes check give its warning, so there is a message to look at for a file
    // that exists. The art with UTF-8 in it and the disk without 5.TXT serve the same end for
    // their commands.
    WriteFile("there/" + h.name, std::string(4001, ' '));
    WriteFile("there/art" + h.name, "\u2554\u2550\u2557\r\n");
    const std::string disk = "there/disk" + h.name;
    fs::create_directory(disk);
    fs::current_path(disk);
    MakeReadyDisk();
    fs::remove("5.TXT");
    fs::current_path(dir.path());
    for (const Run& run :
         std::vector<Run>{{{"check", "there/" + h.name}, true},
                          {{"show", "there/" + h.name}, true},
                          {{"to-png", "there/" + h.name, "there/" + h.name + ".png"}, !pix::CanDrawPng()},
                          {{"from-ansi", "there/art" + h.name, "-o", "out.pix"}, true},
                          {{"check-disk", disk}, true}}) {
      runs.push_back(run);
    }
#endif
    for (const Run& run : runs) {
      SCOPED_TRACE(run.args[0]);
      // Set up by hand and not through RunTool(), whose show callback drops the name. The name
      // handed to the terminal view is shown to the user as well, so it is tested along with the
      // messages.
      pix::PixIo io;
      io.out = Scratch();
      io.err = Scratch();
      std::string shown_as;
      io.show = [&shown_as](const Image&, const std::string& name) {
        shown_as = name;
        return 0;
      };
      pix::RunPix(run.args, io);
      const std::string out = Drain(io.out);
      const std::string err = Drain(io.err);
      // The output of to-ansi is left out, as it is made of colour sequences on purpose. Its
      // messages still count. The exit statuses are not looked at: some of these runs succeed and
      // others fail.
      const std::string said = (run.args[0] == "to-ansi" ? "" : out) + err + shown_as;
      EXPECT_TRUE(FitForATerminal(said)) << said;
      // The name is there, in its shown form (inside a longer path in
      // the runs on files that are there).
      const std::string inner = h.shown.substr(1, h.shown.size() - 2);
      // The quotes have been taken off the expected form because the name may stand inside a
      // longer quoted path, such as there/ and the name. Where a message has no cause to hold the
      // name, it is enough that the text is fit for a terminal.
      if (run.names_it) {
        EXPECT_NE(said.find(inner), std::string::npos) << said;
      }
    }
  }
}

}  // namespace
