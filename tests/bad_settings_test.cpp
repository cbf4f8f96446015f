// Bad settings of the environment: a COMSPEC that names nothing that can
// run, or an interpreter that ends at once; a TORVANEL_PRINTER that cannot be
// written to, or a print command that does not read or fails. The whole
// program runs on each and ends either as usual or on the error screen with
// status 1, never hanging.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/run_menu.h"
#include "test_support.h"

using namespace console;
using testing_support::Forbidden;
using testing_support::LastScreen;
using testing_support::NotRefused;
using testing_support::ReadFile;
using testing_support::RowText;
using testing_support::RunProgram;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace fs = std::filesystem;

namespace {

void MakeScript(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all);
}

void ExpectErrorScreen(const RunResult& r) {
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(RowText(LastScreen(), 1), testing_support::ErrorRow());
}

bool PromptShown(const VirtualConsole& vc) {
  for (const Screen::Memory& m : vc.waits()) {
    if (RowText(m, 25, 1, 17) == " Press Return... ") return true;
  }
  return false;
}

// ---- COMSPEC ----

struct ComspecCase {
  const char* name;
  // The value; "@" stands for the test's directory.
  std::optional<std::string> value;
  bool runs;             // the prompt follows and the menu comes back
  std::string why = "";  // what the error screen's end says ("@" as above)
};

// "@" in a case's text stands for the test's directory.
std::string InDirectory(std::string text, const TempDir& dir) {
  if (const std::size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, dir.path());
  return text;
}

std::vector<ComspecCase> ComspecCases() {
  return {
      {"Unset", std::nullopt, false, "COMSPEC is not set (it names the command interpreter)"},
      {"Empty", "", false, "COMSPEC is empty (it names the command interpreter)"},
      {"Tabs", "\t \t", false, "COMSPEC is empty (it names the command interpreter)"},
      {"MissingFile", "@/none", false, "command interpreter @/none: No such file or directory (set COMSPEC)"},
      {"Directory", "@", false, "command interpreter @: Permission denied (set COMSPEC)"},
      {"DanglingSymlink", "@/gone", false,
       "command interpreter @/gone: No such file or directory (set COMSPEC)"},
      {"ScriptWithAMissingInterpreter", "@/badbang", false,
       "command interpreter @/badbang: No such file or directory (set COMSPEC)"},
      {"RelativeNameIsNotLookedUpInPath", "true", false,
       "command interpreter true: No such file or directory (set COMSPEC)"},
      // Shown as arguments are: no setting sends the terminal a sequence.
      {"ControlBytes", "@/no\x1b]2;TITLE\a\x1b[44m\xc2\x9b", false,
       "command interpreter @/no\\033]2;TITLE\\007\\033[44m\\302\\233: No such file or directory (set "
       "COMSPEC)"},
      {"ExitsAtOnce", "@/quick", true},
      {"ExitsAtOnceAfterLeadingBlanks", "  @/quick", true},
      {"ExitsWithAFailure", "@/fails", true},
      {"KilledByASignal", "@/killed", true},
      {"ClosesItsOutputAndInput", "@/closes", true},
  };
}

void PrintTo(const ComspecCase& c, std::ostream* os) { *os << c.name; }

class BadComspec : public ::testing::TestWithParam<ComspecCase> {};

TEST_P(BadComspec, RunsOrEndsOnTheErrorScreen) {
  const ComspecCase& c = GetParam();
  TempDir dir;
  WriteFile("SCREEN.PIX", std::string(4000, '\x07'));
  WriteFile("3.TXT", "Item\r\n");
  fs::create_symlink("none", "gone");
  WriteFile("badbang", "#!/nonexistent/interpreter\n");
  fs::permissions("badbang", fs::perms::owner_all);
  MakeScript("quick", "exit 0\n");
  MakeScript("fails", "exit 9\n");
  MakeScript("killed", "kill -KILL $$\n");
  MakeScript("closes", "exec <&- >&- 2>&-\nexit 0\n");
  // No interpreter installed on PATH to name (the unit tests' directory
  // has none beside them either).
  const ScopedEnv path("PATH", "/nonexistent");
  std::optional<ScopedEnv> env;
  if (c.value) {
    std::string value = *c.value;
    if (const std::size_t at = value.find('@'); at != std::string::npos) {
      value.replace(at, 1, dir.path());
    }
    env.emplace("COMSPEC", value.c_str());
  } else {
    env.emplace("COMSPEC", nullptr);
  }
  testing_support::Watchdog watchdog;
  VirtualConsole vc;
  vc.Pause().Keys(" M").Pause().Keys("3").Pause().Keys("y").Pause().Keys("\r").Pause().Keys("\r");
  vc.Pause().Keys("q");
  const RunResult r = RunProgram(vc, app::RunMenu);
  if (c.runs) {
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(PromptShown(vc));
    EXPECT_EQ(vc.keys_left(), 0u);
  } else {
    ExpectErrorScreen(r);
    EXPECT_EQ(r.failure.what, InDirectory(c.why, dir));
    EXPECT_FALSE(PromptShown(vc));
  }
}

// Without COMSPEC, the failure names the interpreter installed: the first
// torvanel-command on PATH.
TEST(BadComspecHint, NamesTheInstalledInterpreter) {
  TempDir dir;
  WriteFile("SCREEN.PIX", std::string(4000, '\x07'));
  WriteFile("3.TXT", "Item\r\n");
  fs::create_directories("a/bin");
  MakeScript("a/bin/torvanel-command", "exit 0\n");
  const ScopedEnv path("PATH", (dir.path() + "/none:" + dir.path() + "/a/bin").c_str());
  for (const char* value : {static_cast<const char*>(nullptr), " "}) {
    const ScopedEnv comspec("COMSPEC", value);
    VirtualConsole vc;
    vc.Pause().Keys(" M").Pause().Keys("3").Pause().Keys("y").Pause().Keys("\r");
    const RunResult r = RunProgram(vc, app::RunMenu);
    ExpectErrorScreen(r);
    EXPECT_EQ(r.failure.what, std::string(value ? "COMSPEC is empty" : "COMSPEC is not set") +
                                  " (it names the command interpreter); the one installed: COMSPEC=" +
                                  dir.path() + "/a/bin/torvanel-command");
  }
}

INSTANTIATE_TEST_SUITE_P(, BadComspec, ::testing::ValuesIn(ComspecCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- TORVANEL_PRINTER ----

struct PrinterCase {
  const char* name;
  std::string setting;                              // "@" stands for the test's directory
  bool prints;                                      // the form is accepted and the menu follows
  std::string why;                                  // what the error screen's end says ("@" as above)
  std::optional<Forbidden> refused = std::nullopt;  // what the case needs the system to refuse
};

std::vector<PrinterCase> PrinterCases() {
  return {
      {"MissingDirectory", "/nonexistent/dir/p", false,
       "printer /nonexistent/dir/p: No such file or directory (set TORVANEL_PRINTER)"},
      {"PathThroughAFile", "@/file/p", false, "printer @/file/p: Not a directory (set TORVANEL_PRINTER)"},
      {"ReadOnlyFile", "@/readonly", false, "printer @/readonly: Permission denied (set TORVANEL_PRINTER)",
       Forbidden::kWritingMode444},
      {"Directory", "@", false, "printer @: Is a directory (set TORVANEL_PRINTER)"},
      {"DeviceWithNoRoom", "/dev/full", false,
       "printer /dev/full: No space left on device (set TORVANEL_PRINTER)"},
      {"FifoWithoutAReader", "@/fifo", false,
       "printer @/fifo: No such device or address (set TORVANEL_PRINTER)"},
      {"ControlBytes", "/nonexistent/\x1b]2;TITLE\a\x1b[44m", false,
       "printer /nonexistent/\\033]2;TITLE\\007\\033[44m: No such file or directory (set TORVANEL_PRINTER)"},
      // A relative path is in the disk's directory, whose links the disk's
      // author controls: none is followed. An absolute one is the user's.
      {"RelativeLinkOnTheDisk", "ORDER.TXT", false,
       "printer ORDER.TXT: a symbolic link in the disk's directory, not followed (set TORVANEL_PRINTER)"},
      {"RelativePathThroughALinkOnTheDisk", "linked/ORDER.TXT", false,
       "printer linked/ORDER.TXT: a symbolic link in the disk's directory, not followed (set "
       "TORVANEL_PRINTER)"},
      {"RelativeFileOnTheDisk", "sub/../NEW.TXT", true, ""},
      {"AbsoluteLinkFollowed", "@/printer-link", true, ""},
      {"CommandThatExitsBeforeReading", "|true", true, ""},
      {"CommandThatFailsBeforeReading", "|exit 3", false,
       "print command: exited with status 3 (set TORVANEL_PRINTER)"},
      {"CommandKilledByASignal", "|kill -KILL $$", false,
       "print command: killed by signal 9 (Killed) (set TORVANEL_PRINTER)"},
      {"CommandThatReadsPartAndSucceeds", "|head -c 10 >/dev/null", true, ""},
      {"EmptyCommand", "|", true, ""},
  };
}

void PrintTo(const PrinterCase& c, std::ostream* os) { *os << c.name; }

class BadPrinter : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(BadPrinter, PrintsOrEndsOnTheErrorScreen) {
  const PrinterCase& c = GetParam();
  if (const std::string why = c.refused ? NotRefused(*c.refused) : ""; !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  WriteFile("SCREEN.PIX", std::string(4000, '\x07'));
  WriteFile("file", "a file\n");
  WriteFile("readonly", "kept\n");
  chmod("readonly", 0444);
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  fs::create_symlink("file", "ORDER.TXT");
  fs::create_directory("sub");
  fs::create_symlink("sub", "linked");
  fs::create_symlink("printed", "printer-link");
  std::string setting = c.setting;
  if (const std::size_t at = setting.find('@'); at != std::string::npos) {
    setting.replace(at, 1, dir.path());
  }
  ScopedEnv printer("TORVANEL_PRINTER", setting.c_str());
  testing_support::Watchdog watchdog;
  VirtualConsole vc;
  vc.Pause().Keys(" ").Pause().Keys("P").Pause().Keys("M").Pause().Keys("q");
  const RunResult r = RunProgram(vc, app::RunMenu);
  if (c.prints) {
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0);
  } else {
    ExpectErrorScreen(r);
    EXPECT_EQ(r.failure.what, InDirectory(c.why, dir));
  }
  EXPECT_EQ(ReadFile("file"), "a file\n");
  EXPECT_EQ(ReadFile("readonly"), "kept\n");
}

INSTANTIATE_TEST_SUITE_P(, BadPrinter, ::testing::ValuesIn(PrinterCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// A print command that closes its input and then ends: the write after
// that fails at once, and what counts is the command's exit status. A
// failure is reported once, through the error screen, which must itself
// come up (finishing the failed job must not fail again).
class PrintCommandStopsReading : public ::testing::TestWithParam<int> {};

TEST_P(PrintCommandStopsReading, ItsExitStatusDecidesAndTheErrorScreenComesUp) {
  const int exit_status = GetParam();
  TempDir dir;
  const std::string command = "|exec 0<&-; : >closed; exit " + std::to_string(exit_status);
  ScopedEnv printer("TORVANEL_PRINTER", command.c_str());
  testing_support::Watchdog watchdog;
  VirtualConsole vc;
  const RunResult r = RunProgram(vc, [&] {
    try {
      // The first text starts the command, which may or may not have
      // closed its input by then; the second surely finds it closed.
      PrintText("first");
      while (!fs::exists("closed")) usleep(1000);
      PrintText("second");
      EndPrintLine();
      WriteText("printed");  // ends the job
    } catch (const Failure&) {
      app::ErrorScreen();
    }
  });
  if (exit_status == 0) {
    EXPECT_FALSE(r.ended || r.failed);
    EXPECT_EQ(RowText(LastScreen(), 1, 1, 7), "printed");
  } else {
    ExpectErrorScreen(r);
  }
}

INSTANTIATE_TEST_SUITE_P(, PrintCommandStopsReading, ::testing::Values(0, 3));

// What a failing print command said follows the reason: its first five
// lines that are not blank (then "..." when more follow), each cut to 160
// characters, however many bytes each takes.
TEST(PrintCommandThatFails, WhatItSaidFollowsInFiveLinesOf160Characters) {
  TempDir dir;
  testing_support::Watchdog watchdog;
  ScopedEnv printer("TORVANEL_PRINTER", "|cat >/dev/null; cat said; exit 3");
  std::string wide;
  for (int i = 0; i < 161; ++i) wide += "\xc3\xa9";
  const std::string x160(160, 'x');
  struct Case {
    const char* name;
    std::string said, shown;
  };
  const Case cases[] = {
      {"five lines and blank ones", "one\n\n  \ntwo\tthree \n4\n5\n\n6\r\n\n", "one\ntwo three\n4\n5\n6\n"},
      {"six lines, long ones cut", "one\n\n" + x160 + "y\n" + wide + "\n4\n5\n6\n",
       "one\n" + x160 + "\n" + wide.substr(0, 320) + "\n4\n5\n...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("said", c.said);
    VirtualConsole vc;
    const RunResult r = RunProgram(vc, [] {
      try {
        PrintText("a line");
        EndPrintLine();
        WriteText("printed");  // ends the job
      } catch (const Failure& failure) {
        ReportFailure(failure);
        app::ErrorScreen();
      }
    });
    ExpectErrorScreen(r);
    EXPECT_EQ(r.failure.what, "print command: exited with status 3 (set TORVANEL_PRINTER)");
    EXPECT_EQ(r.failure.details, c.shown);
  }
}

// A printer that takes nothing, and a print command that never ends, are
// not ready once the printer's time-out has passed: the job fails, the
// command is ended, and what a print command says on its output and error
// never reaches the program's own output.
namespace {

struct StuckCase {
  const char* name;
  bool fifo;            // a FIFO that is full and never read
  std::string command;  // otherwise this print command
};

class StuckPrinter : public ::testing::TestWithParam<StuckCase> {};

TEST_P(StuckPrinter, IsNotReadyAfterItsTimeOutAndLeavesNothingRunning) {
  const StuckCase& c = GetParam();
  TempDir dir;
  testing_support::Watchdog watchdog;
  int holder = -1;
  std::string setting;
  if (c.fifo) {
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    holder = open("fifo", O_RDWR | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    const std::string block(4096, 'x');
    while (write(holder, block.data(), block.size()) > 0) {
    }
    setting = dir.path() + "/fifo";
  } else {
    setting = "|echo $$ >pid; " + c.command;
  }
  ScopedEnv printer("TORVANEL_PRINTER", setting.c_str());

  // What the print command says would go to our standard error.
  fflush(stderr);
  const int saved_stderr = dup(2);
  const int log = open("stderr.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(log, 2);
  close(log);
  VirtualConsole vc;
  const RunResult r = RunProgram(vc, [] {
    SetPrinter(MakeConfiguredPrinter(std::chrono::milliseconds(300)));
    try {
      for (int i = 0; i < 100; ++i) {
        PrintText("a line of the job that fills a few kilobytes of a pipe's room");
        EndPrintLine();
      }
      WriteText("printed");  // ends the job
    } catch (const Failure&) {
      app::ErrorScreen();
    }
  });
  dup2(saved_stderr, 2);
  close(saved_stderr);
  if (holder >= 0) close(holder);

  ExpectErrorScreen(r);
  EXPECT_EQ(ReadFile("stderr.log"), "");
  if (!c.fifo) {
    const std::string pid = ReadFile("pid");
    ASSERT_FALSE(pid.empty());
    // Told to end at once; one that ignores it is killed after the grace
    // of a second. (Reaped here, as the program's exit would have it.)
    const pid_t command = std::stoi(pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
      waitpid(command, nullptr, WNOHANG);
      if (kill(command, 0) != 0 || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(kill(command, 0), 0) << "the print command still runs";
  }
}

INSTANTIATE_TEST_SUITE_P(, StuckPrinter,
                         ::testing::Values(StuckCase{"FullFifoNeverRead", true, ""},
                                           StuckCase{"CommandThatNeverReads", false, "exec sleep 600"},
                                           StuckCase{"CommandThatNeverEnds", false,
                                                     "cat >/dev/null; echo complaint >&2; exec sleep 600"},
                                           StuckCase{"CommandThatIgnoresTheEnd", false,
                                                     "trap '' TERM; cat >/dev/null; echo said; sleep 600"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
