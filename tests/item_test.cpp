// The item viewer: the description panel, the Y/N question, the extraction
// command and the prompt after it, and the failures that end the program.
#include "install/item.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/run_menu.h"
#include "test_support.h"

using namespace console;
using testing_support::LastScreen;
using testing_support::ReadFile;
using testing_support::RowText;
using testing_support::RunProgram;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kYellowOnRed = 0x4E;
constexpr std::uint8_t kWhiteOnRed = 0x4F;
constexpr std::uint8_t kGreyOnBlack = 0x07;

// A command interpreter that writes each argument it gets, followed by a
// line "--", to a log in the test's directory.
class FakeInterpreter {
 public:
  explicit FakeInterpreter(const TempDir& dir)
      : script_(dir.path() + "/comspec.sh"),
        log_(dir.path() + "/args.log"),
        comspec_("COMSPEC", script_.c_str()) {
    WriteFile(script_, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\" >> '" + log_ + "'; done\n");
    fs::permissions(script_, fs::perms::owner_all);
  }
  bool ran() const { return fs::exists(log_); }
  std::string log() const { return ReadFile(log_); }

 private:
  std::string script_;
  std::string log_;
  ScopedEnv comspec_;
};

// What the log holds after the commands `lines`.
std::string Logged(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "/C\n--\n" + line + "\n--\n";
  return text;
}

// The item's start values, as the menu sets them.
void SetDefaultPaths() {
  install::DefaultPath = {};
  install::DefaultPath[3] = "c:\\glyphs";
  install::DefaultPath[4] = "c:\\marlin";
}

// Shows items in order; a failure shows the error screen as the menu does.
void ShowItems(const std::vector<std::string>& keys) {
  try {
    for (const std::string& key : keys) install::ShowItem(key);
  } catch (const Failure&) {
    app::ErrorScreen();
  }
}

// Records where the cursor is and whether it shows at each wait for keys,
// and how many waits there had been each time the user had answered on a
// command's page.
class RecordingConsole : public VirtualConsole {
 public:
  struct Cursor {
    int row, column;
    bool visible;
  };
  void Wait(Keyboard& keyboard, const Screen& screen) override {
    cursors.push_back({screen.row(), screen.column(), screen.cursor_visible()});
    VirtualConsole::Wait(keyboard, screen);
  }
  void ChildPageDone() override { pages_done_at.push_back(waits().size()); }
  std::vector<Cursor> cursors;
  std::vector<std::size_t> pages_done_at;
};

TEST(ItemViewer, PanelColoursAndQuestion) {
  TempDir dir;
  WriteFile("3.TXT", "Hello\r\n");
  VirtualConsole vc;
  ASSERT_TRUE(RunProgram(vc, [] { install::ShowItem("3"); }).script_ended);
  const Screen& s = LastScreen();
  EXPECT_EQ(RowText(s, 1), "\xda" + std::string(78, '\xc4') + "\xbf");
  EXPECT_EQ(RowText(s, 25, 1, 25), "\xc0" + std::string(24, '\xc4'));
  EXPECT_EQ(RowText(s, 25, 26, 54), " Extract from archive? (Y/N) ");
  EXPECT_EQ(RowText(s, 25, 55, 80), std::string(25, '\xc4') + "\xd9");
  EXPECT_EQ(RowText(s, 2, 1, 8), "\xb3 Hello ");
  EXPECT_EQ(s.scroll_count(), 0u);
  for (int row = 1; row <= 25; ++row) {
    for (int c = 1; c <= 80; ++c) {
      const bool text = row == 2 && c >= 3 && c <= 7;
      EXPECT_EQ(s.AttrAt(row, c), text ? kWhiteOnRed : kYellowOnRed) << row << "," << c;
    }
  }
  EXPECT_FALSE(s.cursor_visible());
}

TEST(ItemViewer, OnlyYAndNAnswer) {
  struct Answer {
    const char* name;
    std::vector<std::string> keys;
    bool answered;
    bool extracted;
  };
  const std::vector<std::string> ignored = {"\r",
                                            "\x1b",
                                            "5",
                                            "0",
                                            "q",
                                            "Q",
                                            " ",
                                            "\xff",
                                            std::string("\0\x48", 2),
                                            std::string("\0\x50", 2),
                                            std::string("\0\x3b", 2),
                                            std::string("\0\x15", 2)};
  auto then = [&](std::vector<std::string> tail) {
    std::vector<std::string> keys = ignored;
    keys.insert(keys.end(), tail.begin(), tail.end());
    return keys;
  };
  const std::vector<Answer> answers = {
      {"IgnoredKeysLeaveTheQuestion", ignored, false, false},
      {"LowerN", then({"n", "y"}), true, false},
      {"UpperN", then({"N"}), true, false},
      {"LowerY", then({"y", "\r", "\r"}), true, true},
      {"UpperY", then({"Y", "\r", "\r"}), true, true},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.name);
    TempDir dir;
    FakeInterpreter comspec(dir);
    WriteFile("3.TXT", "Text\r\n");
    SetDefaultPaths();
    VirtualConsole vc;
    for (const std::string& key : a.keys) vc.Key(key);
    const RunResult r = RunProgram(vc, [] { install::ShowItem("3"); });
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.script_ended, !a.answered);
    EXPECT_EQ(comspec.ran(), a.extracted);
    if (!a.extracted) {
      // The panel stays until the menu repaints.
      EXPECT_EQ(RowText(LastScreen(), 25, 26, 54), " Extract from archive? (Y/N) ");
      EXPECT_EQ(RowText(LastScreen(), 2, 3, 6), "Text");
    }
  }
}

// Y, the destination, Return: the command is the item key, one space and
// the destination exactly as accepted, with nothing added, run once with
// the terminal lent; the entry keeps the destination.
TEST(ItemViewer, ExtractionCommandIsTheKeyAndTheDestination) {
  struct Case {
    const char* name;
    std::string typed;  // after Y, before Return: the field's editing
    std::string destination;
  };
  const std::string shell = "d:\\my  dir $HOME & 'x' (y) !%~^ ";
  const std::vector<Case> cases = {
      {"TheOfferedDefault", "", "c:\\glyphs"},
      {"EditedWithSpacesAndShellCharacters", std::string(9, '\b') + shell, shell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FakeInterpreter comspec(dir);
    WriteFile("3.TXT", "Text\r\n");
    SetDefaultPaths();
    VirtualConsole vc;
    vc.Key("y").Keys(c.typed).Keys("\r\r");
    const RunResult r = RunProgram(vc, [] { install::ShowItem("3"); });
    EXPECT_FALSE(r.failed || r.ended || r.script_ended);
    EXPECT_EQ(comspec.log(), Logged({"3 " + c.destination}));
    EXPECT_EQ(install::DefaultPath[3], c.destination);
    EXPECT_EQ(vc.lends(), 1);
  }
}

TEST(ItemViewer, AcceptedDestinationIsOfferedAgainForThatItemOnly) {
  TempDir dir;
  FakeInterpreter comspec(dir);
  WriteFile("3.TXT", "Three\r\n");
  WriteFile("4.TXT", "Four\r\n");
  SetDefaultPaths();
  VirtualConsole vc;
  vc.Key("y").Keys(std::string(9, '\b')).Keys("d:\\work\r\r");  // item 3, edited
  vc.Keys("y\r\r");                                             // item 3 again
  vc.Keys("y\r\r");                                             // item 4
  vc.Keys("n");                                                 // item 3, no
  const RunResult r = RunProgram(vc, [] { ShowItems({"3", "3", "4", "3"}); });
  EXPECT_FALSE(r.failed || r.ended || r.script_ended);
  EXPECT_EQ(comspec.log(), Logged({"3 d:\\work", "3 d:\\work", "4 c:\\marlin"}));
  EXPECT_EQ(install::DefaultPath[3], "d:\\work");
  EXPECT_EQ(install::DefaultPath[4], "c:\\marlin");
}

TEST(ItemViewer, PressReturnPromptEchoesAndScrollsWhenDone) {
  TempDir dir;
  FakeInterpreter comspec(dir);
  WriteFile("3.TXT", "Text\r\n");
  SetDefaultPaths();
  RecordingConsole vc;
  vc.Keys("y\r").Pause();
  vc.Keys("abc\b").Scan(75).Keys("q\x1bxy").Pause();
  vc.Keys("\r");
  const RunResult r = RunProgram(vc, [] { install::ShowItem("3"); });
  EXPECT_FALSE(r.failed || r.ended || r.script_ended);
  EXPECT_EQ(comspec.log(), Logged({"3 c:\\glyphs"}));

  ASSERT_EQ(vc.waits().size(), 2u);
  ASSERT_EQ(vc.cursors.size(), 2u);
  // Waiting for the first key: the prompt on row 25, the cursor after it.
  const Screen::Memory& before = vc.waits()[0];
  EXPECT_EQ(RowText(before, 25, 1, 18), " Press Return...  ");
  EXPECT_EQ(before[(24 * 80 + 0) * 2 + 1], kYellowOnRed);
  EXPECT_EQ(before[(24 * 80 + 16) * 2 + 1], kYellowOnRed);
  EXPECT_EQ(RowText(before, 1), std::string(80, ' '));  // the cleared screen
  EXPECT_EQ(before[1], kGreyOnBlack);
  EXPECT_TRUE(vc.cursors[0].visible);
  EXPECT_EQ(vc.cursors[0].row, 25);
  EXPECT_EQ(vc.cursors[0].column, 18);
  // After editing: only "xy" is left, echoed from column 18 in yellow on red.
  const Screen::Memory& typed = vc.waits()[1];
  EXPECT_EQ(RowText(typed, 25, 1, 22), " Press Return... xy   ");
  EXPECT_EQ(typed[(24 * 80 + 17) * 2 + 1], kYellowOnRed);
  EXPECT_EQ(typed[(24 * 80 + 18) * 2 + 1], kYellowOnRed);
  EXPECT_EQ(vc.cursors[1].column, 20);

  // Return: the line end on row 25 scrolls rows 1 to 24 once.
  const Screen& s = LastScreen();
  EXPECT_EQ(s.scroll_count(), 1u);
  EXPECT_EQ(RowText(s, 25, 1, 20), " Press Return... xy ");
  EXPECT_EQ(s.AttrAt(24, 1), kYellowOnRed);
  EXPECT_EQ(s.AttrAt(23, 1), kGreyOnBlack);
  EXPECT_FALSE(s.cursor_visible());
  // The command's page was the user's to read until that Return, the keys
  // typed and erased before it included.
  EXPECT_EQ(vc.pages_done_at, std::vector<std::size_t>{2});
}

// What ends the user's reading of a command's page: the program's next
// line read, a key taken (a poll that finds none does not) or a cleared
// screen; and no page without a command.
TEST(ItemViewer, ACommandsPageLastsUntilTheUserAnswers) {
  TempDir dir;
  FakeInterpreter comspec(dir);
  struct Case {
    const char* name;
    std::function<void()> body;
    std::vector<std::size_t> done_at;  // waits before each answer
  };
  const Case cases[] = {
      {"a line read",
       [] {
         RunCommand("1 a");
         ReadLine(" Press Return... ");
       },
       {1}},
      {"a key taken",
       [] {
         RunCommand("1 a");
         EXPECT_EQ(ReadKey(), "");
         while (ReadKey().empty()) {
         }
       },
       {1}},
      {"a cleared screen",
       [] {
         RunCommand("1 a");
         ClearScreen();
         ReadLine("");
       },
       {0}},
      {"no command",
       [] {
         ReadLine("");
         ReadKey();
         ClearScreen();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingConsole vc;
    vc.Pause().Keys("x\r");
    const RunResult r = RunProgram(vc, c.body);
    EXPECT_FALSE(r.failed || r.ended);
    EXPECT_EQ(vc.pages_done_at, c.done_at);
  }
}

TEST(ItemViewer, FailuresEndOnTheErrorScreen) {
  struct Failing {
    const char* name;
    const char* description;  // nullptr: no file
    const char* comspec;      // "fake": the logging one; nullptr: unset
  };
  const std::vector<Failing> cases = {
      {"MissingDescription", nullptr, "fake"},
      {"EmptyDescription", "", "fake"},
      {"DescriptionStartsWithCtrlZ", "\x1aText\r\n", "fake"},
      {"NoComspec", "Text\r\n", nullptr},
      {"BlankComspec", "Text\r\n", "   "},
      {"InterpreterNotFound", "Text\r\n", "no-such-interpreter"},
      {"InterpreterNotExecutable", "Text\r\n", "plain.txt"},
  };
  for (const Failing& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FakeInterpreter fake(dir);
    WriteFile("plain.txt", "not a program\n");
    // "fake" keeps the logging interpreter; a name is taken in the test's
    // directory; blanks stay blanks.
    std::optional<ScopedEnv> comspec;
    const std::string setting = c.comspec ? c.comspec : "";
    if (c.comspec == nullptr) {
      comspec.emplace("COMSPEC", nullptr);
    } else if (setting.find_first_not_of(' ') == std::string::npos) {
      comspec.emplace("COMSPEC", c.comspec);
    } else if (setting != "fake") {
      comspec.emplace("COMSPEC", (dir.path() + "/" + setting).c_str());
    }
    if (c.description) WriteFile("3.TXT", c.description);
    SetDefaultPaths();
    VirtualConsole vc;
    vc.Keys("y\r\r");
    const RunResult r = RunProgram(vc, [] { ShowItems({"3"}); });
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(RowText(LastScreen(), 1), testing_support::ErrorRow());
    EXPECT_FALSE(fake.ran());
  }
}

// The whole program. The start-up screens take a key and then M.
class WholeProgram : public ::testing::Test {
 protected:
  WholeProgram() : comspec_(dir_) { WriteFile("SCREEN.PIX", std::string(4000, '\x07')); }
  void Script(VirtualConsole& vc, std::string_view menu_keys) {
    vc.Pause().Keys(" M").Pause().Keys(menu_keys);
  }
  TempDir dir_;
  FakeInterpreter comspec_;
};

TEST_F(WholeProgram, ItemThreeExtractsToItsDefault) {
  WriteFile("3.TXT", "Glyphs\r\n");
  VirtualConsole vc;
  Script(vc, "3y\r\rq");
  const RunResult r = RunProgram(vc, [] { app::RunMenu(); });
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(comspec_.log(), Logged({"3 c:\\glyphs"}));
}

TEST_F(WholeProgram, MissingDescriptionEndsWithStatus1) {
  VirtualConsole vc;
  Script(vc, "5");
  const RunResult r = RunProgram(vc, [] { app::RunMenu(); });
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(RowText(LastScreen(), 1), testing_support::ErrorRow());
  EXPECT_FALSE(comspec_.ran());
}

}  // namespace
