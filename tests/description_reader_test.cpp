// How an item's description file is read into the panel: line ends, the
// end-of-file mark, and the limits of 23 lines and 76 columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/item.h"
#include "test_support.h"

using namespace console;
using testing_support::LastScreen;
using testing_support::RowText;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Rows are given without padding. The test fills each one to 76 columns and expects every panel
// row past the end of the list to be blank.
struct DescriptionCase {
  const char* name;
  std::string file;
  std::vector<std::string> rows;  // what rows 2, 3, ... show in columns 3-78
};

std::string NumberedLines(int count, const char* line_end) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + line_end;
  return text;
}

std::vector<std::string> NumberedRows(int count) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i) rows.push_back("line " + std::to_string(i));
  return rows;
}

// Each letter depends on its position alone, so Letters(76) equals the first 76 characters of
// Letters(100). Its last letter, at index 75, is X (75 % 26 = 23).
std::string Letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

std::vector<DescriptionCase> Cases() {
  using namespace std::string_literals;
  // The literals holding \x1a are split because a hex escape takes in every hex digit after it;
  // the "d" of "def" or the "a" of "after" would become part of the code.
  return {
      {"CarriageReturns", "one\rtwo\r", {"one", "two"}},
      {"CarriageReturnLineFeed", "one\r\ntwo\r\n", {"one", "two"}},
      {"LoneLineFeedsAreCharacters", "a\nb\nc", {"a\nb\nc"}},
      {"LineFeedBeforeCarriageReturnIsACharacter", "a\n\rb\r\n", {"a\n", "b"}},
      {"OnlyOneLineFeedBelongsToTheLineEnd", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"CarriageReturnTwice", "a\r\r\nb", {"a", "", "b"}},
      {"EmptyLinesUseUpRows", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
      {"CtrlZInTheMiddleOfALine",
       "abc\x1a"
       "def\r\nmore\r\n",
       {"abc"}},
      {"CtrlZAfterALineEndAddsNoLine",
       "abc\r\n\x1a"
       "after\r\n",
       {"abc"}},
      {"LastLineWithoutLineEnd", "abc\r\nlast", {"abc", "last"}},
      {"ControlCodesShowAsGlyphs", "\t\x01\x07\x1b\xff\x9c\r\n", {"\t\x01\x07\x1b\xff\x9c"}},
      {"ALineOf100ShowsItsFirst76", Letters(100) + "\r\nnext\r\n", {Letters(76), "next"}},
      {"ALineOfExactly76", Letters(76) + "\r\n", {Letters(76)}},
      {"ThirtyLinesShowTheFirst23", NumberedLines(30, "\r\n"), NumberedRows(23)},
      {"TwentyFourLinesShowTheFirst23", NumberedLines(24, "\r"), NumberedRows(23)},
      {"TwentyThreeLinesWithoutFinalEnd", NumberedLines(22, "\r\n") + "line 23", NumberedRows(23)},
      {"FiveLinesLeaveTheRestBlank", NumberedLines(5, "\r\n"), NumberedRows(5)},
      {"AFileOfLineFeedsIsOneLongLine", std::string(300000, '\n') + "tail", {std::string(76, '\n')}},
      {"AFileOfOnlyAnEmptyLine", "\r\n", {""}},
  };
}

class DescriptionReader : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionReader, ShowsTheFileOnThePanelRows) {
  const DescriptionCase& c = GetParam();
  TempDir dir;
  WriteFile("3.TXT", c.file);
  VirtualConsole vc;  // no keys: the question waits and the script ends
  const RunResult r = RunProgram(vc, [] { install::ShowItem("3"); });
  // With no keys given, the script runs out when ShowItem asks its question, so this confirms that
  // the panel was complete before its rows are compared.
  ASSERT_TRUE(r.script_ended);

  const Screen& s = LastScreen();
  for (int row = 2; row <= 24; ++row) {
    // Row 2 shows entry 0 and row 24 entry 22, which is why 23 lines are the most that can appear.
    const std::size_t index = static_cast<std::size_t>(row - 2);
    std::string expected = index < c.rows.size() ? c.rows[index] : "";
    expected.resize(76, ' ');
    EXPECT_EQ(RowText(s, row, 3, 78), expected) << "row " << row;
    // The text never reaches the border or the cells beside it.
    EXPECT_EQ(RowText(s, row, 1, 2), "\xb3 ") << "row " << row;
    EXPECT_EQ(RowText(s, row, 79, 80), " \xb3") << "row " << row;
  }
  // Neither a long line nor a full row 24 may push the screen up, which would move the border as
  // well.
  EXPECT_EQ(s.scroll_count(), 0u);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, DescriptionReader, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
