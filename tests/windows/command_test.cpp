// The command interpreter on Windows: the escaping of cmd.exe's operators,
// checked against what cmd.exe (Wine's, here) actually runs, through the
// program's own RunCommand: an item command that is a program, and one
// that is a batch file, each recording what it was given, and a hostile
// destination that would make a file if anything else ran; and the
// interpreter that COMSPEC names.
//
// What these tests rest on, of cmd.exe's reading of "cmd.exe /C LINE":
//   1. The rest of the line after /C is run as a command line; a line that
//      does not begin with a quote keeps its quotes. (Windows documents
//      this: cmd /?.)
//   2. A caret outside quotes makes the next character an ordinary one,
//      & | < > ^ and the quote included, and is itself dropped. (Windows
//      documents this: the set and cmd pages.)
//   3. %NAME% of a defined variable is replaced by its value in any command
//      line, and nothing stops it. (Windows documents this.) A %...% that
//      names no defined variable is left as typed on a command line.
//      (Windows does not document this; Wine behaves so.)
//   4. ! ( ) @ ; , = are ordinary characters at the top level of a command
//      line, delayed expansion being off unless /V:ON or the registry's
//      DelayedExpansion turns it on. (Windows documents /V and the
//      registry value; that the characters are ordinary is not documented.)
//   5. The command name, the digit, is looked up in the current directory
//      before PATH, with the extensions of PATHEXT. (Windows documents
//      this.)
//   6. A program is given the line as it stands after 2 and 3, its
//      command name and every space after it included. (Not documented.)
//   7. A batch file's %* is the line after its name without the delimiters
//      that lead it (spaces, in Wine; spaces, commas, semicolons and equal
//      signs, by accounts of Windows other than its documentation), and is
//      not read again for % once put in. (Windows documents only that %*
//      is all the arguments.)
// Not checked on Windows itself, for want of a Windows machine: 3's
// undefined names, 6, and 7, of which Wine's cmd.exe gets the second half
// wrong (it reads %* again: a % in a destination is lost or expanded, and
// %~dp0 becomes the batch file's folder). Those cases run below as
// expectations of Windows' cmd.exe under their own names, skipped, with
// what Wine gave, where Wine differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backend_test_support.h"
#include "console/console.h"
#include "console/windows/process.h"
#include "test_support.h"
#include "virtual_console.h"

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
  // What a batch file's %* is, where it differs from what a program gets.
  const char* batch_received = nullptr;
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
    // A defined variable is expanded by cmd.exe in any command line.
    {"c:\\%TORVANEL_TEST_NAME%", "c:\\expanded"},
    // The spaces that lead a destination reach a program; cmd.exe leaves
    // them out of a batch file's %*.
    {"  c:\\lead", nullptr, "c:\\lead"},
};

// Destinations with a % that names nothing: a program gets them as typed,
// and so does a batch file from Windows' cmd.exe, which does not read %*
// again, but not from Wine's (below).
struct PercentCase {
  const char* name;
  const char* typed;
};
const std::vector<PercentCase> kPercentCases = {
    {"UndefinedName", "c:\\%TORVANEL_UNDEFINED_NAME%"},
    {"PercentSpaceAmpersand", "c:\\100% &50%"},
    {"TildeDp0", "c:\\%~dp0x"},
    {"DoublePercent", "c:\\a%%b"},
};
void PrintTo(const PercentCase& c, std::ostream* os) { *os << c.typed; }

// Whether the tests run under Wine rather than Windows.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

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
  std::vector<Destination> destinations = kDestinations;
  for (const PercentCase& c : kPercentCases) destinations.push_back({c.typed, nullptr});
  for (const Destination& d : destinations) {
    std::filesystem::remove("args.log");
    RunItem(d.typed);
    // The program's command line as cmd.exe made it: the command as typed
    // and the rest of the line.
    const std::string logged = ReadFile("args.log");
    EXPECT_EQ(logged, "3 " + std::string(d.received != nullptr ? d.received : d.typed) + "\n") << d.typed;
    EXPECT_FALSE(std::filesystem::exists("PWNED.TXT")) << d.typed;
  }
}

// The item command 3.BAT, which records %* without letting cmd.exe read
// it again: a quoted set and set's own listing. (The quote itself, which
// the path field refuses, would end the quoted set.)
void WriteRecordingBatch() {
  WriteFile("3.BAT",
            "@echo off\r\n"
            "set \"args=%*\"\r\n"
            "set args>>args.log\r\n");
}

TEST(Command, ABatchFileGetsTheDestinationAsTypedAndNothingElseRuns) {
  TempDir dir;
  ScopedEnv name("TORVANEL_TEST_NAME", "expanded");
  WriteRecordingBatch();
  for (const Destination& d : kDestinations) {
    std::filesystem::remove("args.log");
    RunItem(d.typed);
    const char* received = d.batch_received != nullptr ? d.batch_received : d.received;
    EXPECT_EQ(ReadFile("args.log"), "args=" + std::string(received != nullptr ? received : d.typed) + "\r\n")
        << d.typed;
    EXPECT_FALSE(std::filesystem::exists("PWNED.TXT")) << d.typed;
  }
}

// A batch file gets a destination with a % as typed from Windows' cmd.exe.
// Wine's reads %* again (a % that names nothing is dropped with what
// follows, %% becomes %, %~dp0 the batch file's folder): where it does, the
// case is skipped, saying what Wine gave, until a Windows machine runs it.
class PercentInABatchFile : public testing::TestWithParam<PercentCase> {};

TEST_P(PercentInABatchFile, ReachesItAsTyped) {
  TempDir dir;
  WriteRecordingBatch();
  const std::string typed = GetParam().typed;
  RunItem(typed);
  const std::string logged = ReadFile("args.log");
  EXPECT_FALSE(std::filesystem::exists("PWNED.TXT")) << typed;
  const std::string want = "args=" + typed + "\r\n";
  if (logged != want && UnderWine() && logged.starts_with("args=")) {
    GTEST_SKIP() << "Windows' cmd.exe is to give the batch file " << typed << " as typed; Wine's gave "
                 << logged.substr(5, logged.find('\r') - 5) << " (not checked on Windows)";
  }
  EXPECT_EQ(logged, want);
}

INSTANTIATE_TEST_SUITE_P(OnWindows, PercentInABatchFile, testing::ValuesIn(kPercentCases),
                         [](const testing::TestParamInfo<PercentCase>& info) {
                           return std::string(info.param.name);
                         });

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

TEST(Command, ABareInterpreterNameIsTheSystemsProgramNotTheDisks) {
  TempDir dir;
  // A cmd.exe of the disk's would record that it ran.
  ScopedEnv record("TORVANEL_TEST_RECORD", (dir.path() + "\\decoy.log").c_str());
  std::filesystem::copy_file(windows_testing::HelperPath(), "cmd.exe");
  WriteRecordingBatch();
  for (const char* comspec : {"cmd.exe", "cmd", " CMD.EXE"}) {
    ScopedEnv name("COMSPEC", comspec);
    std::filesystem::remove("args.log");
    RunItem("c:\\games");
    EXPECT_EQ(ReadFile("args.log"), "args=c:\\games\r\n") << comspec;
  }
  EXPECT_FALSE(std::filesystem::exists("decoy.log"));
}

TEST(Command, AnInterpreterThatCannotBeStartedIsAFailureSayingWhy) {
  TempDir dir;
  for (const std::string comspec : {"C:\\no\\such\\cmd.exe", "torvanel-no-such-shell.exe"}) {
    ScopedEnv setting("COMSPEC", comspec.c_str());
    console::VirtualConsole vc;
    std::string what;
    RunProgram(vc, [&what] {
      try {
        console::RunCommand("3 c:\\games");
      } catch (const console::Failure& failure) {
        what = failure.what;
      }
    });
    const std::string subject = "command interpreter " + comspec + ": ";
    EXPECT_EQ(what.rfind(subject, 0), 0u) << what;
    EXPECT_GT(what.size(), (subject + "(set COMSPEC)").size()) << what;
    EXPECT_TRUE(what.ends_with(" (set COMSPEC)")) << what;
  }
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
