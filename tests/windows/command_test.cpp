// The command interpreter on Windows: the escaping of cmd.exe's operators,
// checked against what cmd.exe (Wine's, here) actually runs, through the
// program's own RunCommand: an item command that is a program, and one
// that is a batch file, each recording what it was given, and a hostile
// destination that would make a file if anything else ran.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backend_test_support.h"
#include "console/console.h"
#include "console/virtual_console.h"
#include "console/windows/process.h"
#include "test_support.h"

namespace {

using console::windows::EscapeForCmd;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(EscapeForCmd, EscapesTheOperatorsTheCaretAndTheQuote) {
  struct Case {
    const wchar_t* text;
    const wchar_t* escaped;
  };
  for (const Case c : {
           Case{L"c:\\games", L"c:\\games"},
           Case{L"c:\\a & echo PWNED", L"c:\\a ^& echo PWNED"},
           Case{L"a|b<c>d", L"a^|b^<c^>d"},
           Case{L"^", L"^^"},
           Case{L"\"c:\\a\"&x", L"^\"c:\\a^\"^&x"},
           // What cmd.exe leaves alone at the top level.
           Case{L"(x) !y! %PATH% @ , ; =", L"(x) !y! %PATH% @ , ; ="},
       }) {
    EXPECT_EQ(EscapeForCmd(c.text), c.escaped);
  }
  EXPECT_EQ(console::windows::InterpreterCommandLine(L"C:\\Program Files\\cmd.exe", L"3 a&b"),
            L"\"C:\\Program Files\\cmd.exe\" /C 3 a^&b");
}

// A destination typed, and what the item command is to receive.
struct Destination {
  const char* typed;
  const char* received;  // nullptr: as typed
};

const std::vector<Destination> kDestinations = {
    {"c:\\games", nullptr},
    {"c:\\games\\space invaders", nullptr},
    {"c:\\a & type nul > PWNED.TXT", nullptr},
    {"c:\\a&type nul>PWNED.TXT", nullptr},
    {"c:\\a | type nul > PWNED.TXT", nullptr},
    {"c:\\a ^& type nul > PWNED.TXT", nullptr},
    {"c:\\a^^", nullptr},
    {"c:\\a^", nullptr},
    {"c:\\a (x) !y! @ ; ,", nullptr},
    {"c:\\%TORVANEL_UNDEFINED_NAME%", nullptr},
    // A defined variable is expanded by cmd.exe in any command line.
    {"c:\\%TORVANEL_TEST_NAME%", "c:\\expanded"},
};

// Runs "3 DESTINATION" through the program's RunCommand.
void RunItem(const std::string& destination) {
  console::VirtualConsole vc;
  const console::RunResult result =
      RunProgram(vc, [&destination] { console::RunCommand("3 " + destination); });
  EXPECT_FALSE(result.failed) << destination;
  EXPECT_EQ(vc.lends(), 1);
}

TEST(Command, AProgramGetsTheDestinationAsTypedAndNothingElseRuns) {
  TempDir dir;
  ScopedEnv name("TORVANEL_TEST_NAME", "expanded");
  ScopedEnv record("TORVANEL_TEST_RECORD", (dir.path() + "\\args.log").c_str());
  std::filesystem::copy_file(windows_testing::HelperPath(), "3.EXE");
  for (const Destination& d : kDestinations) {
    std::filesystem::remove("args.log");
    RunItem(d.typed);
    // The program's command line as cmd.exe made it: the command as typed
    // and the rest of the line.
    const std::string logged = ReadFile("args.log");
    EXPECT_EQ(logged, "3 " + std::string(d.received != nullptr ? d.received : d.typed) + "\n") << d.typed;
    EXPECT_FALSE(std::filesystem::exists("PWNED.TXT")) << d.typed;
  }
}

TEST(Command, ABatchFileGetsTheDestinationAsTypedAndNothingElseRuns) {
  TempDir dir;
  ScopedEnv name("TORVANEL_TEST_NAME", "expanded");
  // Records %* without letting cmd.exe read it again: a quoted set and
  // set's own listing. (The quote itself, which the path field refuses,
  // would end the quoted set.)
  WriteFile("3.BAT",
            "@echo off\r\n"
            "set \"args=%*\"\r\n"
            "set args>>args.log\r\n");
  for (const Destination& d : kDestinations) {
    // (Wine's batch files expand an undefined name once more, to nothing;
    // what cmd.exe passes is checked with the program above.)
    if (std::string(d.typed).find("UNDEFINED") != std::string::npos) continue;
    std::filesystem::remove("args.log");
    RunItem(d.typed);
    const std::string logged = ReadFile("args.log");
    EXPECT_EQ(logged, "args=" + std::string(d.received != nullptr ? d.received : d.typed) + "\r\n")
        << d.typed;
    EXPECT_FALSE(std::filesystem::exists("PWNED.TXT")) << d.typed;
  }
}

TEST(Command, AQuoteCannotOpenAWayForOperators) {
  TempDir dir;
  ScopedEnv record("TORVANEL_TEST_RECORD", (dir.path() + "\\args.log").c_str());
  std::filesystem::copy_file(windows_testing::HelperPath(), "3.EXE");
  for (const char* typed : {"c:\\a\" & type nul > PWNED.TXT", "\"c:\\a & type nul > PWNED.TXT\"",
                            "\"\" & type nul > PWNED.TXT & \""}) {
    std::filesystem::remove("args.log");
    RunItem(typed);
    EXPECT_EQ(ReadFile("args.log"), "3 " + std::string(typed) + "\n");
    EXPECT_FALSE(std::filesystem::exists("PWNED.TXT")) << typed;
  }
}

TEST(Command, AnInterpreterThatCannotBeStartedIsAFailureSayingWhy) {
  TempDir dir;
  ScopedEnv comspec("COMSPEC", "C:\\no\\such\\cmd.exe");
  console::VirtualConsole vc;
  std::string what;
  RunProgram(vc, [&what] {
    try {
      console::RunCommand("3 c:\\games");
    } catch (const console::Failure& failure) {
      what = failure.what;
    }
  });
  EXPECT_EQ(what.rfind("command interpreter C:\\no\\such\\cmd.exe: ", 0), 0u) << what;
  EXPECT_GT(what.size(), std::string("command interpreter C:\\no\\such\\cmd.exe: (set COMSPEC)").size())
      << what;
  EXPECT_TRUE(what.ends_with(" (set COMSPEC)")) << what;
}

// An item command that runs for a while, in a batch file as the disk's
// are, with a control event from the system's thread meanwhile.
class LongCommand : public testing::Test {
 protected:
  LongCommand() { WriteFile("3.BAT", "@\"" + windows_testing::Setting(helper_) + "\" sleep %1\r\n"); }

  // Runs the command for `ms` while `event` comes after a moment; how the
  // program ended, and whether the body went on after the command.
  console::RunResult Run(int ms, DWORD event, bool& went_on) {
    went_on = false;
    const console::RunResult result = windows_testing::RunWithControlEvent(event, [&] {
      console::RunCommand("3 " + std::to_string(ms));
      went_on = true;
    });
    return result;
  }

  TempDir dir_;
  std::wstring helper_ = windows_testing::PrivateHelper();
};

TEST_F(LongCommand, TheEndOfTheProgramEndsItWithEverythingItStarted) {
  bool went_on = false;
  const console::RunResult result = Run(60000, CTRL_CLOSE_EVENT, went_on);
  EXPECT_TRUE(result.ended);
  EXPECT_FALSE(went_on);
  // The batch file's program, started by cmd.exe, is gone too.
  EXPECT_EQ(windows_testing::RunningCopies(helper_), 0);
}

TEST_F(LongCommand, CtrlBreakMeanwhileIsTheCommandsNotTheProgramsEnd) {
  bool went_on = false;
  const console::RunResult result = Run(1000, CTRL_BREAK_EVENT, went_on);
  EXPECT_FALSE(result.ended);
  EXPECT_TRUE(went_on);
}

}  // namespace
