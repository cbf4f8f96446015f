// The destination path field: its drawing, its editing keys and the check
// for forbidden characters.
#include "install/path_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

using namespace console;
using testing_support::LastScreen;
using testing_support::RowText;
using testing_support::RunProgram;

namespace {

// Bits 4 to 6 hold the background and the low four the foreground, so 0x4E is 14 on 4. 0x9E is
// 0x1E with the blink bit, 0x80, added.
constexpr std::uint8_t kYellowOnRed = 0x4E;
constexpr std::uint8_t kYellowOnBlue = 0x1E;
constexpr std::uint8_t kBlinkingYellowOnBlue = 0x9E;

// The field edits variable in place, so it holds the typed text even when the run stops inside
// EditPath; returned stays empty then.
struct FieldRun {
  RunResult result;
  std::string returned;
  std::string variable;
};

// Runs the field at the place the item viewer uses, on a cleared screen.
FieldRun RunField(VirtualConsole& vc, const std::string& start) {
  FieldRun run;
  run.variable = start;
  run.result = RunProgram(vc, [&] {
    SetColours(7, 0);
    ClearScreen();
    // Column 20 and row 7 are the panel's top left corner. The screen is cleared first so that
    // stray painting around the panel shows up.
    run.returned = install::EditPath(run.variable, 20, 7);
  });
  return run;
}

// The field's row inside the panel (columns 21-58) as a path of `path`
// should leave it.
std::string FieldRow(const std::string& path) {
  // Index 0 is column 21. For c:\glyphs, 9 characters, start is 38 - 4 = 34, so the text begins in
  // column 35, index 14, and the underscore lands in column 44, index 23. Paths of up to 35
  // characters fit.
  std::string row(38, ' ');
  const int start = 38 - static_cast<int>(path.size()) / 2;  // leading space
  row.replace(static_cast<std::size_t>(start + 1 - 21), path.size(), path);
  row[static_cast<std::size_t>(start + 1 + static_cast<int>(path.size()) - 21)] = '_';
  return row;
}

TEST(PathField, PromptAndPanel) {
  VirtualConsole vc;
  const FieldRun run = RunField(vc, "c:\\glyphs");
  // No keys are queued, so the run stops with the field open and its first drawing on the screen.
  ASSERT_TRUE(run.result.script_ended);
  const Screen& s = LastScreen();
  EXPECT_EQ(RowText(s, 1),
            "             Enter the drive and directory to copy the program to:              ");
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(s.AttrAt(1, c), kYellowOnRed) << c;

  EXPECT_EQ(RowText(s, 7, 20, 59), "\xda" + std::string(38, '\xc4') + "\xbf");
  EXPECT_EQ(RowText(s, 8, 20, 59), "\xb3" + std::string(38, ' ') + "\xb3");
  EXPECT_EQ(RowText(s, 10, 20, 59), "\xb3" + std::string(38, ' ') + "\xb3");
  EXPECT_EQ(RowText(s, 11, 20, 59), "\xc0\xc4\xc4 Enter path or Return for default \xc4\xc4\xd9");
  for (int row = 7; row <= 11; ++row) {
    for (int c = 20; c <= 59; ++c) {
      // The mark and the blank after it blink, so their attribute differs; 9 characters put them
      // in columns 44 and 45.
      if (row == 9 && c >= 44 && c <= 45) continue;  // the mark
      EXPECT_EQ(s.AttrAt(row, c), kYellowOnBlue) << row << "," << c;
    }
  }
  // Nothing outside the prompt row and the panel.
  EXPECT_EQ(RowText(s, 6), std::string(80, ' '));
  EXPECT_EQ(RowText(s, 9, 1, 19), std::string(19, ' '));
  EXPECT_EQ(RowText(s, 12), std::string(80, ' '));
  EXPECT_FALSE(s.cursor_visible());
}

struct GeometryCase {
  std::string path;
  int leading_space;
  int mark;
};

TEST(PathField, FieldStaysCentredAtEveryLength) {
  const std::vector<GeometryCase> cases = {
      {"", 38, 39},
      {"c:\\glyphs", 34, 44},
      {std::string(34, 'p'), 21, 56},
      {std::string(35, 'p'), 21, 57},
  };
  // Halving the length rounds down, so 34 and 35 characters both begin after column 21 and the
  // mark alone moves, from 56 to 57. At 35 the blinking blank takes column 58, the last one inside
  // the border.
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.path.size()));
    VirtualConsole vc;
    ASSERT_TRUE(RunField(vc, c.path).result.script_ended);
    const Screen& s = LastScreen();
    EXPECT_EQ(RowText(s, 9, 21, 58), FieldRow(c.path));
    EXPECT_EQ(s.AttrAt(9, c.leading_space), kYellowOnBlue);
    if (!c.path.empty()) {
      EXPECT_EQ(RowText(s, 9, c.leading_space + 1, c.mark - 1), c.path);
      EXPECT_EQ(s.AttrAt(9, c.mark - 1), kYellowOnBlue);
    }
    EXPECT_EQ(s.CharAt(9, c.mark), '_');
    EXPECT_EQ(s.AttrAt(9, c.mark), kBlinkingYellowOnBlue);
    EXPECT_EQ(s.CharAt(9, c.mark + 1), ' ');
    EXPECT_EQ(s.AttrAt(9, c.mark + 1), kBlinkingYellowOnBlue);
  }
}

// The text shifts as its length changes, so old cells must be blanked. Taking the X off c:\glyphsX
// moves the first letter from column 34 to 35, and column 34 has to become a space.
TEST(PathField, GrowingAndShrinkingLeaveNoStaleCells) {
  struct Edit {
    std::string start;
    std::string keys;
    std::string shown;
  };
  const std::vector<Edit> edits = {
      {"c:\\glyph", "s", "c:\\glyphs"},
      {"c:\\glyphsX", "\b", "c:\\glyphs"},
      {"ab", "\b\b", ""},
      {"", "abc", "abc"},
      {std::string(35, 'p'), "\b\b\b", std::string(32, 'p')},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.start + " + " + e.keys);
    VirtualConsole vc;
    vc.Keys(e.keys);
    const FieldRun run = RunField(vc, e.start);
    ASSERT_TRUE(run.result.script_ended);
    EXPECT_EQ(run.variable, e.shown);  // the caller's variable follows every key
    EXPECT_EQ(RowText(LastScreen(), 9, 21, 58), FieldRow(e.shown));
  }
}

TEST(PathField, EditingKeys) {
  struct Edit {
    const char* name;
    std::string start;
    // One string per key, since some keys are two bytes with a zero first; the explicit length of
    // 2 below keeps that zero.
    std::vector<std::string> keys;
    std::string accepted;
  };
  // One short of the limit of 35: the a still fits, b and c are dropped.
  const std::string p34(34, 'p');
  const std::vector<Edit> edits = {
      {"ReturnAcceptsTheOffer", "c:\\glyphs", {"\r"}, "c:\\glyphs"},
      {"A36thCharacterIsDropped", p34, {"a", "b", "c", "\r"}, p34 + "a"},
      {"BackspaceAndReturnOnEmptyDoNothing", "", {"\b", "\r", "\b", "x", "\r"}, "x"},
      {"BackspaceRemovesTheLast", "c:\\glyphs", {"\b", "\b", "\r"}, "c:\\glyp"},
      {"CaseIsKept", "", {"C", ":", "\\", "A", "b", "\r"}, "C:\\Ab"},
      {"OtherKeysAreDropped",
       "c:",
       {"\x1b", "\t", std::string("\0\x48", 2), std::string("\0\x3b", 2), "\x7f", "\xaa", "\x80", "\xff",
        "\x01", "x", "\r"},
       "c:x"},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    VirtualConsole vc;
    for (const std::string& key : e.keys) vc.Key(key);
    const FieldRun run = RunField(vc, e.start);
    EXPECT_FALSE(run.result.script_ended);
    EXPECT_FALSE(run.result.failed);
    EXPECT_EQ(run.returned, e.accepted);
    EXPECT_EQ(run.variable, e.accepted);
  }
}

TEST(PathField, EveryPrintableCharacterButTheForbiddenIsAccepted) {
  // These are 31 characters, under the limit of 35, so a missing one was refused for what it is
  // and not for length.
  const std::string path = "c:\\my dir .-_=[]()!#$%&'{}~^@09";
  VirtualConsole vc;
  vc.Keys(path + "\r");
  const FieldRun run = RunField(vc, "");
  EXPECT_EQ(run.returned, path);
}

TEST(PathField, ForbiddenCharacterIsRefusedUntilRemoved) {
  // These are 11 of the 12 entries in ForbiddenPathChars. Code 170 is left out because the field
  // drops that key, as EditingKeys shows. The x typed afterwards means the check has to look
  // beyond the last character.
  for (const char forbidden : std::string("*?+<>|/;,`\"")) {
    SCOPED_TRACE(std::string(1, forbidden));
    VirtualConsole vc;
    // Return is refused while the character is there; once it is taken out
    // Return accepts.
    vc.Key(std::string(1, forbidden)).Keys("x\r\r").Pause().Keys("\b\b\r");
    const FieldRun run = RunField(vc, "c:\\a");
    EXPECT_FALSE(run.result.script_ended);
    EXPECT_EQ(run.returned, "c:\\a");
    // The field was still open, showing the refused path, when the script
    // paused.
    ASSERT_FALSE(vc.waits().empty());
    EXPECT_EQ(RowText(vc.waits().front(), 9, 21, 58), FieldRow("c:\\a" + std::string(1, forbidden) + "x"));
  }
}

TEST(PathField, ReturnTypedAheadAcceptsWithoutWaiting) {
  VirtualConsole vc;
  vc.Keys("\rzz");
  const FieldRun run = RunField(vc, "c:\\glyphs");
  EXPECT_EQ(run.returned, "c:\\glyphs");
  EXPECT_TRUE(vc.waits().empty());
  EXPECT_EQ(vc.keys_left(), 0u);  // handed over, but left unread
  EXPECT_EQ(RowText(LastScreen(), 9, 21, 58), FieldRow("c:\\glyphs"));
}

TEST(PathField, CtrlBreakEndsTheProgramKeepingWhatWasTyped) {
  VirtualConsole vc;
  // Seven backspaces cut the 9 characters to c:, then x makes c:x. The break comes once the field
  // is waiting again.
  vc.Keys("\b\b\b\b\b\b\bx").Pause().Break();
  const FieldRun run = RunField(vc, "c:\\glyphs");
  EXPECT_TRUE(run.result.ended);
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.variable, "c:x");
}

TEST(PathField, IsValidPath) {
  using namespace std::string_literals;
  // Here -1 means acceptable and 0 refused. The empty path passes, so the field's refusal of
  // Return on an empty path is a separate rule. The s suffix keeps the zero byte and the b after
  // it in the last case.
  const std::vector<std::pair<std::string, int>> cases =
      {
          {"", -1},         {"c:\\x", -1},        {"c:\\my dir", -1}, {"c:/x", 0}, {"c:\\\"x\"", 0},
          {"c:\\x\xaa", 0}, {"a*b", 0},           {"a?b", 0},         {"a+b", 0},  {"a<b", 0},
          {"a>b", 0},       {"a|b", 0},           {"a;b", 0},         {"a,b", 0},  {"a`b", 0},
          {"*?+<>", 0},     {"\x7f\xab\xa9", -1},  // neighbours of the not sign are fine
          {"a\0b"s, -1},
      };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(install::IsValidPath(text), expected) << text;
  }
}

TEST(PathField, ForbiddenCharactersInTheirOrder) {
  // The comparison covers the order too. The cast is needed where char is signed: 170 does not
  // fit, and braces reject a narrowing constant.
  const std::array<char, 12> expected = {42, 63, 43, 60, 62, 124, 47, 59, 44, static_cast<char>(170), 96, 34};
  EXPECT_EQ(install::ForbiddenPathChars, expected);
}

}  // namespace
